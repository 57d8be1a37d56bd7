# The piece "unicode" of inkmorph.sty: UTF-8 typed straight into a pdfLaTeX
# document (prose, pandoc's output, biber's .bbl) prints as to_latex()
# writes it. Its generated lines come from the converter itself, one per
# character beyond ASCII that to_latex() prints, so that a change of a
# rendering reaches the declarations when tools/make-typed-unicode.R runs.

# The markers around the generated declarations in inkmorph.sty.
typed_unicode_markers <- c(
  begin = "% -- typed characters, written by tools/make-typed-unicode.R: begin",
  end = "% -- typed characters, written by tools/make-typed-unicode.R: end"
)

# Every code point beyond ASCII that the converter prints: a row, an extra
# row, a composition, decomposition or compatibility form, or an invisible
# character that it drops. The placeholder is no rendering.
typed_unicode_codes <- function() {
  codes <- setdiff(0x80:0x10FFFF, 0xD800:0xDFFF)
  found <- latex_rendering(codes)
  found[found$source != "fallback", c("code", "source", "mode"), drop = FALSE]
}

# What a character's text needs beyond the kernel, T1 and the support
# package, from the preamble lines latex_requirements() gives for it alone:
# its font encodings and packages, comma separated ("" for none).
typed_unicode_needs <- function(lines) {
  fontenc <- grepl("\\{fontenc\\}$", lines)
  encodings <- sub("^\\\\usepackage\\[(.*)\\]\\{fontenc\\}$", "\\1", lines[fontenc])
  packages <- sub("^\\\\usepackage(\\[.*\\])?\\{(.*)\\}$", "\\2",
                  grep("^\\\\usepackage", lines[!fontenc], value = TRUE))
  needs <- c(setdiff(unlist(strsplit(encodings, ",")), "T1"),
             setdiff(unlist(strsplit(packages, ",")), "inkmorph"))
  paste(needs, collapse = ",")
}

# A character's UTF-8 bytes as TeX's ^^ notation, so that the package file
# stays ASCII.
typed_unicode_bytes <- function(chars) {
  vapply(chars, function(ch) paste0("^^", sprintf("%02x", as.integer(charToRaw(ch))), collapse = ""),
         "", USE.NAMES = FALSE)
}

# The generated lines: \inkmorph@ut for a text-mode text (set in \text when
# typed in math), \inkmorph@um for a math-mode text, which carries
# \ensuremath, and for a dropped character (an empty text). Word spaces
# after control words are left bare: in the package file TeX skips them.
# A right-to-left letter is declared without the marks of the run that
# converted text puts around it: typed letters follow each other, and a
# run of them is kept whole by the piece unicode itself.
typed_unicode_declarations <- function(found = typed_unicode_codes()) {
  chars <- intToUtf8(found$code, multiple = TRUE)
  texts <- without_rtl_marks(to_latex(chars, spaces = "bare"))
  needs <- vapply(chars, function(ch) typed_unicode_needs(latex_requirements(ch)), "",
                  USE.NAMES = FALSE)
  texts <- sub("(\\\\[A-Za-z]+) $", "\\1", texts)
  kind <- ifelse(found$mode == "text" & found$source != "dropped", "ut", "um")
  lines <- sprintf("\\inkmorph@%s{%s}{%s}{%04X}{%s}", kind, typed_unicode_bytes(chars), needs,
                   found$code, texts)
  hebrew <- typed_unicode_hebrew(found$code, texts)
  lines[hebrew] <- sprintf("\\inkmorph@uh{%s}{%04X}{%s}", typed_unicode_bytes(chars[hebrew]),
                           found$code[hebrew], texts[hebrew])
  lines
}

# The Hebrew characters of two UTF-8 bytes whose text is one command: the
# package's run of Hebrew looks ahead over such typed letters.
typed_unicode_hebrew <- function(codes, texts) {
  codes >= 0x0590 & codes <= 0x05FF & grepl("^\\\\[A-Za-z]+$", texts)
}

# The generated lines of a copy of inkmorph.sty, between their markers.
typed_unicode_part <- function(sty_lines) {
  at <- match(typed_unicode_markers, sty_lines)
  stopifnot(!anyNA(at), at[1] < at[2])
  sty_lines[seq_len(at[2] - at[1] - 1L) + at[1]]
}

# The preamble of text typed as UTF-8: the lines of its characters, and the
# support package whenever one is beyond ASCII.
typed_requirements <- function(lines, codes) {
  support <- "\\usepackage{inkmorph}"
  if (any(codes > 0x7F) && !support %in% lines) lines <- c(lines, support)
  lines
}
