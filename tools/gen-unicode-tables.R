# Generates src/core/unicode/unicode_tables.h from the Unicode Character
# Database: combining classes, combining marks, full canonical
# decompositions, canonical composition pairs, the compatibility forms that
# LaTeX can show (superscripts, subscripts, styled mathematical letters,
# ligatures, spaces) and the invisible format characters that are dropped.
#
# Usage, from the package root:
#   Rscript tools/gen-unicode-tables.R [--ucd DIR] [--rows FILE] [--out FILE]
# DIR defaults to /usr/share/unicode (Debian's unicode-data package), FILE
# for --rows to src/core/table/latex_rows.h (a format character that has a
# table row is never put in the dropped set) and --out to
# src/core/unicode/unicode_tables.h. The output depends on nothing but the
# inputs: running it twice gives the same bytes.

script_dir <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
source(file.path(script_dir, "unicode", "ucd-input.R"))
rows_file <- option("--rows", file.path("src", "core", "table", "latex_rows.h"))
out_file <- option("--out", file.path("src", "core", "unicode", "unicode_tables.h"))

# ---- Unicode version ---------------------------------------------------------
version <- unicode_version()

# ---- UnicodeData.txt ---------------------------------------------------------
# Range entries (<CJK Ideograph, First> ...) carry no decomposition, no
# combining class and no mark, so only their two end points are read.
fields <- strsplit(input("UnicodeData.txt"), ";", fixed = TRUE)
ucd <- data.frame(
  code = hex(vapply(fields, `[[`, "", 1L)),
  name = vapply(fields, `[[`, "", 2L),
  category = vapply(fields, `[[`, "", 3L),
  ccc = as.integer(vapply(fields, `[[`, "", 4L)),
  decomposition = vapply(fields, `[[`, "", 6L),
  stringsAsFactors = FALSE
)
ucd <- ucd[order(ucd$code), ]
ccc_of <- function(cp) {
  at <- match(cp, ucd$code)
  ifelse(is.na(at), 0L, ucd$ccc[at])
}

exclusion_lines <- sub("#.*", "", input("CompositionExclusions.txt"))
exclusion_lines <- trimws(exclusion_lines[nzchar(trimws(exclusion_lines))])
exclusions <- unlist(lapply(strsplit(exclusion_lines, "..", fixed = TRUE), function(p) {
  ends <- hex(trimws(p))
  if (length(ends) == 1L) ends else seq(ends[[1L]], ends[[2L]])
}))

if (!file.exists(rows_file)) stop("cannot find ", rows_file, call. = FALSE)
row_lines <- readLines(rows_file, warn = FALSE)
row_keys <- hex(regmatches(row_lines, regexpr("(?<=\\{0x)[0-9A-Fa-f]+(?=,)", row_lines, perl = TRUE)))
if (length(row_keys) < 100L) stop("read too few rows from ", rows_file, call. = FALSE)

tag_of <- ifelse(startsWith(ucd$decomposition, "<"),
                 sub("^<([A-Za-z]+)>.*", "\\1", ucd$decomposition), "")
targets_of <- lapply(sub("^<[A-Za-z]+> *", "", ucd$decomposition), function(s) {
  if (!nzchar(s)) integer() else hex(strsplit(s, " ", fixed = TRUE)[[1L]])
})

# ---- combining classes and marks, as runs of consecutive code points -------
runs <- function(codes, values = rep(0L, length(codes))) {
  if (length(codes) == 0L) return(data.frame(first = integer(), last = integer(), value = integer()))
  breaks <- c(TRUE, diff(codes) != 1L | diff(values) != 0L)
  group <- cumsum(breaks)
  data.frame(first = codes[breaks], last = tapply(codes, group, max),
             value = values[breaks])
}
with_class <- ucd[ucd$ccc != 0L, ]
class_runs <- runs(with_class$code, with_class$ccc)
marks <- ucd[ucd$category %in% c("Mn", "Mc", "Me"), ]
mark_runs <- runs(marks$code)

# ---- full canonical decompositions -------------------------------------------
canonical <- tag_of == "" & nzchar(ucd$decomposition)
raw_decomposition <- setNames(targets_of[canonical], ucd$code[canonical])
expand <- function(cp) {
  d <- raw_decomposition[[as.character(cp)]]
  if (is.null(d)) return(cp)
  unlist(lapply(d, expand))
}
decomposed_codes <- ucd$code[canonical]
full_decomposition <- lapply(decomposed_codes, expand)

# ---- canonical composition pairs ---------------------------------------------
# A primary composite: a two-code-point canonical decomposition, neither
# listed as an exclusion nor a non-starter decomposition (the character or
# the first code point of its decomposition has a non-zero class).
pair_codes <- decomposed_codes[lengths(raw_decomposition) == 2L]
pair_codes <- pair_codes[!(pair_codes %in% exclusions)]
pair_codes <- pair_codes[ccc_of(pair_codes) == 0L]
pair_first <- vapply(pair_codes, function(cp) raw_decomposition[[as.character(cp)]][[1L]], 0L)
pair_second <- vapply(pair_codes, function(cp) raw_decomposition[[as.character(cp)]][[2L]], 0L)
keep <- ccc_of(pair_first) == 0L
pairs <- data.frame(first = pair_first[keep], second = pair_second[keep],
                    composite = pair_codes[keep])
pairs <- pairs[order(pairs$first, pairs$second), ]

# ---- compatibility forms -----------------------------------------------------
font_styles <- c("None", "Bold", "Italic", "BoldItalic", "Script", "BoldScript", "Fraktur",
                 "BoldFraktur", "DoubleStruck", "DoubleStruckItalic", "SansSerif",
                 "SansSerifBold", "SansSerifItalic", "SansSerifBoldItalic", "Monospace")
# Longest prefix first, so that "BOLD ITALIC" wins over "BOLD".
style_prefixes <- c(
  "SANS-SERIF BOLD ITALIC" = "SansSerifBoldItalic", "SANS-SERIF BOLD" = "SansSerifBold",
  "SANS-SERIF ITALIC" = "SansSerifItalic", "SANS-SERIF" = "SansSerif",
  "DOUBLE-STRUCK ITALIC" = "DoubleStruckItalic", "DOUBLE-STRUCK" = "DoubleStruck",
  "BOLD ITALIC" = "BoldItalic", "BOLD SCRIPT" = "BoldScript", "BOLD FRAKTUR" = "BoldFraktur",
  "BOLD" = "Bold", "ITALIC" = "Italic", "SCRIPT" = "Script", "FRAKTUR" = "Fraktur",
  "BLACK-LETTER" = "Fraktur", "MONOSPACE" = "Monospace")
font_style <- function(name) {
  bare <- sub("^MATHEMATICAL ", "", name)
  for (prefix in names(style_prefixes)) {
    if (startsWith(bare, paste0(prefix, " "))) return(style_prefixes[[prefix]])
  }
  "None"
}
space_widths <- c("EN QUAD" = "EnQuad", "EM QUAD" = "EmQuad", "EN SPACE" = "En",
                  "EM SPACE" = "Em", "THREE-PER-EM SPACE" = "ThreePerEm",
                  "FOUR-PER-EM SPACE" = "FourPerEm", "SIX-PER-EM SPACE" = "SixPerEm",
                  "FIGURE SPACE" = "Figure", "PUNCTUATION SPACE" = "Punctuation",
                  "THIN SPACE" = "Thin", "HAIR SPACE" = "Hair",
                  "NARROW NO-BREAK SPACE" = "NarrowNoBreak",
                  "MEDIUM MATHEMATICAL SPACE" = "MediumMath")
space_codes <- c(0x2000:0x200A, 0x202F, 0x205F)
in_font_blocks <- (ucd$code >= 0x2100 & ucd$code <= 0x214F) |
  (ucd$code >= 0x1D400 & ucd$code <= 0x1D7FF)

kind <- rep("", nrow(ucd))
kind[tag_of == "super"] <- "Super"
kind[tag_of == "sub"] <- "Sub"
kind[tag_of == "font" & in_font_blocks] <- "Font"
kind[tag_of == "compat" & grepl("LIGATURE", ucd$name, fixed = TRUE)] <- "Ligature"
kind[ucd$code %in% space_codes] <- "Space"
style <- rep("0", nrow(ucd))
for (i in which(kind == "Font")) style[[i]] <- paste0("FontStyle::", font_style(ucd$name[[i]]))
for (i in which(kind == "Space")) {
  width <- space_widths[ucd$name[[i]]]
  if (is.na(width)) stop("no width kind for ", ucd$name[[i]], call. = FALSE)
  style[[i]] <- paste0("SpaceWidth::", width)
}
if (sum(kind == "Space") != length(space_codes)) stop("a Unicode space is missing", call. = FALSE)
compat <- which(nzchar(kind))
compat_no_break <- tag_of[compat] == "noBreak"

# ---- dropped format characters -----------------------------------------------
# Format characters that have no glyph and whose only effect is on
# bidirectional layout, joining, shaping or invisible mathematical
# structure: bidi marks, embeddings, overrides and isolates, the joiners,
# the word joiner, the invisible operators, the deprecated shaping controls
# and the byte order mark. Characters with a table row keep it.
drop_candidates <- c(0x061C, 0x200B:0x200F, 0x202A:0x202E, 0x2060:0x206F, 0xFEFF)
drop_candidates <- drop_candidates[drop_candidates %in% ucd$code[ucd$category == "Cf"]]
has_row <- drop_candidates %in% row_keys
dropped <- drop_candidates[!has_row]

# ---- writing -----------------------------------------------------------------
h <- function(x, digits = 4L) sprintf(paste0("0x%0", digits, "X"), as.integer(x))
wrap <- function(items, per_line = 8L, indent = "    ") {
  if (length(items) == 0L) return(character())
  groups <- split(items, ceiling(seq_along(items) / per_line))
  paste0(indent, vapply(groups, paste, "", collapse = ", "), ",")
}
array <- function(type, name, items, per_line = 8L, comment = NULL) {
  c(comment, sprintf("inline constexpr %s %s[] = {", type, name), wrap(items, per_line), "};", "")
}
offsets <- function(lists) c(0L, cumsum(lengths(lists)))

decomp_start <- offsets(full_decomposition)
stopifnot(max(decomp_start) < 65536L)

# The compatibility forms as runs: consecutive code points with the same
# kind, style and number of targets share one run, and their targets lie
# one after the other in the pool (the mathematical alphabets make long runs).
compat_targets <- targets_of[compat]
compat_length <- lengths(compat_targets)
compat_signature <- paste(kind[compat], style[compat], compat_no_break, compat_length)
compat_breaks <- c(TRUE, diff(ucd$code[compat]) != 1L |
                     compat_signature[-1L] != compat_signature[-length(compat)])
compat_run_of <- cumsum(compat_breaks)
compat_pool_start <- c(0L, cumsum(compat_length))[which(compat_breaks)]
compat_runs <- data.frame(
  first = ucd$code[compat][compat_breaks],
  last = as.integer(tapply(ucd$code[compat], compat_run_of, max)),
  kind = kind[compat][compat_breaks],
  style = style[compat][compat_breaks],
  no_break = compat_no_break[compat_breaks],
  length = compat_length[compat_breaks],
  start = compat_pool_start)
stopifnot(sum(compat_length) < 65536L, max(compat_length) < 256L)
max_decomposition <- max(lengths(full_decomposition))

out <- c(
  "// Generated by tools/gen-unicode-tables.R; do not edit by hand.",
  "// Input: UnicodeData.txt and CompositionExclusions.txt of the Unicode",
  sprintf("// Character Database, Unicode %s, and the row keys of", version),
  "// src/core/table/latex_rows.h (a format character with a row is not dropped).",
  "// Regenerate from the package root with: Rscript tools/gen-unicode-tables.R",
  "#ifndef INKMORPH_UNICODE_TABLES_H",
  "#define INKMORPH_UNICODE_TABLES_H",
  "",
  "#include <cstdint>",
  "",
  "namespace unicode_tables {",
  "",
  sprintf("inline constexpr const char* unicode_version = \"%s\";", version),
  "",
  "// Styles of the mathematical letters, from the character names.",
  "enum class FontStyle : std::uint8_t {",
  wrap(font_styles, 5L, "  "),
  "};",
  "",
  "// Width kinds of the Unicode spaces, from the character names.",
  "enum class SpaceWidth : std::uint8_t {",
  wrap(unname(space_widths), 5L, "  "),
  "};",
  "",
  "enum class CompatKind : std::uint8_t { None, Super, Sub, Font, Ligature, Space };",
  "",
  "// Runs of code points sharing a combining class, and runs of marks.",
  "struct ClassRun { std::uint32_t first, last; std::uint8_t ccc; };",
  "struct CodeRun { std::uint32_t first, last; };",
  "",
  array("ClassRun", "class_runs",
        sprintf("{%s, %s, %d}", h(class_runs$first), h(class_runs$last), class_runs$value), 4L,
        sprintf("// Every code point with a non-zero canonical combining class (%d code points).",
                nrow(with_class))),
  array("CodeRun", "mark_runs", sprintf("{%s, %s}", h(mark_runs$first), h(mark_runs$last)), 6L,
        sprintf("// Every code point of general category Mn, Mc or Me (%d code points).",
                nrow(marks))),
  sprintf("inline constexpr int max_decomposition_length = %d;", max_decomposition),
  "",
  array("std::uint32_t", "decomposition_keys", h(decomposed_codes), 10L,
        c("// Full canonical decompositions, recursively expanded: the decomposition",
          "// of decomposition_keys[i] is decomposition_pool[decomposition_start[i]]",
          "// up to decomposition_pool[decomposition_start[i + 1]].")),
  array("std::uint16_t", "decomposition_start", decomp_start, 16L),
  array("std::uint32_t", "decomposition_pool", h(unlist(full_decomposition)), 10L),
  array("std::uint64_t", "composition_keys",
        sprintf("0x%06X%08Xull", as.integer(pairs$first), as.integer(pairs$second)), 5L,
        c("// Canonical composition pairs, key (first << 32) | second, with the",
          "// composite in composition_values. Composition exclusions and",
          "// non-starter decompositions are left out.")),
  array("std::uint32_t", "composition_values", h(pairs$composite), 10L),
  "// Compatibility forms: superscripts and subscripts, the styled letters of",
  "// the Letterlike and Mathematical Alphanumeric blocks, ligatures and the",
  "// Unicode spaces, as runs of consecutive code points of one kind, style and",
  "// target count. Code point c of a run has its `length` targets at",
  "// compat_pool[start + (c - first) * length].",
  "struct CompatRun {",
  "  std::uint32_t first, last;",
  "  CompatKind kind;",
  "  std::uint8_t style;  // a FontStyle for Font, a SpaceWidth for Space, else 0",
  "  bool no_break;",
  "  std::uint8_t length;",
  "  std::uint16_t start;",
  "};",
  "",
  "using K = CompatKind;",
  "using F = FontStyle;",
  "using W = SpaceWidth;",
  "",
  array("CompatRun", "compat_runs", sprintf(
    "{%s, %s, K::%s, %s, %s, %d, %d}", h(compat_runs$first), h(compat_runs$last),
    compat_runs$kind,
    ifelse(compat_runs$style == "0", "0",
           sprintf("static_cast<std::uint8_t>(%s)",
                   sub("^FontStyle::", "F::", sub("^SpaceWidth::", "W::", compat_runs$style)))),
    ifelse(compat_runs$no_break, "true", "false"), compat_runs$length, compat_runs$start), 1L,
    sprintf("// %d code points in %d runs.", length(compat), nrow(compat_runs))),
  array("std::uint32_t", "compat_pool", h(unlist(compat_targets)), 10L),
  array("std::uint32_t", "dropped_format_chars", h(dropped), 10L,
        "// Invisible format characters that are dropped from the output."),
  "}  // namespace unicode_tables",
  "",
  "#endif"
)
dir.create(dirname(out_file), recursive = TRUE, showWarnings = FALSE)
connection <- file(out_file, open = "wb")
writeLines(out, connection, sep = "\n")
close(connection)

counts <- table(kind[compat])
message(sprintf(paste(
  "Unicode %s: %d combining classes in %d runs, %d marks in %d runs,",
  "%d decompositions (%d code points), %d composition pairs, compatibility forms: %s,",
  "%d dropped format characters (kept for their rows: %s) -> %s")
  , version, nrow(with_class), nrow(class_runs), nrow(marks), nrow(mark_runs),
  length(decomposed_codes), length(unlist(full_decomposition)), nrow(pairs),
  paste(names(counts), counts, sep = " ", collapse = ", "), length(dropped),
  paste(h(drop_candidates[has_row]), collapse = " "), out_file))
