# Typesets every row of the extra list (src/core/table/latex_extra_rows.h)
# and every accent of the accent list (src/core/table/latex_accents.h) with
# pdfLaTeX in running text, under the preamble the row names (fontenc with
# T1 and the row's encoding, textcomp, amsmath/amssymb/mathtools, the row's
# package), with \tracinglostchars=3 so that a glyph missing from the font
# stops the run. Every compiled row is then read back out of the PDF with
# pdftotext (glyph-to-Unicode mapping on) and compared with its character.
#
#   Rscript tools/check-extra-rows.R [out-dir]
#
# Writes extra-rows-check.tsv and accents-check.tsv into out-dir (default
# tools/), one line per row: whether it compiles, TeX's first error, what
# the PDF reads back and whether that is the character. Keeps the PDFs of
# the last run in out-dir/pdf for a look with pdftoppm (not committed).

args <- commandArgs(trailingOnly = TRUE)
root <- normalizePath(".")
out_dir <- if (length(args)) args[1] else file.path(root, "tools")
pdflatex <- Sys.which("pdflatex")
pdftotext <- Sys.which("pdftotext")
if (!nzchar(pdflatex) || !nzchar(pdftotext)) stop("needs pdflatex and pdftotext on PATH")

# Rows of a data header: one brace-enclosed initialiser per line whose
# fields are a hex key, a raw-string text and then plain or quoted fields.
read_rows <- function(path, fields) {
  lines <- readLines(path, encoding = "UTF-8", warn = FALSE)
  pattern <- '^\\s*\\{0x([0-9A-F]+), R"\\((.*)\\)", (.*)\\},\\s*$'
  lines <- lines[grepl(pattern, lines, perl = TRUE)]
  code <- strtoi(sub(pattern, "\\1", lines, perl = TRUE), 16L)
  text <- sub(pattern, "\\2", lines, perl = TRUE)
  rest <- strsplit(sub(pattern, "\\3", lines, perl = TRUE), ", ", fixed = TRUE)
  rest <- lapply(rest, function(x) gsub('^"|"$', "", x))
  out <- data.frame(code = code, text = text, stringsAsFactors = FALSE)
  for (k in seq_along(fields)) out[[fields[k]]] <- vapply(rest, `[`, "", k)
  out
}

preamble <- function(encoding, package) {
  # The row's encoding last, so current, as the table's script contexts do.
  encodings <- unique(c("T1", if (nzchar(encoding)) encoding))
  c("\\documentclass{article}",
    "\\input{glyphtounicode}\\pdfgentounicode=1",
    sprintf("\\usepackage[%s]{fontenc}", paste(encodings, collapse = ",")),
    "\\usepackage[utf8]{inputenc}",
    "\\usepackage{textcomp}",
    "\\usepackage{amsmath,amssymb,mathtools}",
    if (nzchar(package)) sprintf("\\usepackage{%s}", package),
    "\\makeatletter",
    "\\def\\@inmathwarn#1{\\ifmmode\\@latex@error{Command \\protect#1 invalid in math mode}\\@eha\\fi}",
    "\\makeatother",
    "\\tracinglostchars=3",
    "\\pagestyle{empty}\\parindent=0pt",
    "\\begin{document}")
}

# Compiles a body in a fresh folder; returns ok, the first error and the
# text pdftotext reads from the PDF (one element per line).
compile_body <- function(lines, dir, name) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  tex <- file.path(dir, paste0(name, ".tex"))
  writeLines(c(lines, "\\end{document}"), tex, useBytes = TRUE)
  old <- setwd(dir)
  on.exit(setwd(old))
  status <- suppressWarnings(system2(pdflatex, shQuote(c("-interaction=nonstopmode",
    "-halt-on-error", "-no-shell-escape", paste0(name, ".tex"))), stdout = FALSE, stderr = FALSE,
    env = c("max_print_line=10000", paste0("TEXINPUTS=", shQuote(paste0(file.path(root, "inst"), ":"))))))
  log <- readLines(paste0(name, ".log"), warn = FALSE)
  bang <- grep("^!", log, value = TRUE)
  ok <- identical(as.integer(status), 0L) && !length(bang)
  read <- character()
  if (ok) {
    system2(pdftotext, shQuote(c("-enc", "UTF-8", paste0(name, ".pdf"), paste0(name, ".txt"))))
    read <- readLines(paste0(name, ".txt"), encoding = "UTF-8", warn = FALSE)
  }
  list(ok = ok, error = if (length(bang)) bang[1] else NA_character_, read = read)
}

# Each item on its own line between markers: "<tag>:" before, "|" after,
# so that the read-back text of item i is what stands between them.
item_line <- function(tag, text, math) {
  body <- ifelse(math, paste0("$", text, "{}$"), paste0("{", text, "{}}"))
  paste0(tag, ":", body, "|\\par")
}

# Compiles items one document per group; a group that fails is compiled
# item by item to tell the culprit. Returns per item ok, error and read.
check_items <- function(items, group, dir) {
  res <- data.frame(ok = logical(nrow(items)), error = NA_character_, read = NA_character_,
                    stringsAsFactors = FALSE)
  read_tags <- function(read, tags) {
    joined <- paste(read, collapse = "\n")
    vapply(tags, function(tag) {
      m <- regmatches(joined, regexec(paste0("(?s)", tag, ":(.*?)\\|"), joined, perl = TRUE))[[1]]
      if (length(m) == 2L) m[2] else NA_character_
    }, "")
  }
  for (g in unique(group)) {
    at <- which(group == g)
    head <- preamble(items$encoding[at[1]], items$package[at[1]])
    body <- item_line(items$tag[at], items$latex[at], items$math[at])
    r <- compile_body(c(head, body), file.path(dir, "pdf"), paste0("g", gsub("[^A-Za-z0-9]", "-", g)))
    if (r$ok) {
      res$ok[at] <- TRUE
      res$read[at] <- read_tags(r$read, items$tag[at])
      next
    }
    for (i in at) {
      one <- compile_body(c(head, item_line(items$tag[i], items$latex[i], items$math[i])),
                          file.path(dir, "single"), "one")
      res$ok[i] <- one$ok
      res$error[i] <- one$error
      if (one$ok) res$read[i] <- read_tags(one$read, items$tag[i])
    }
  }
  res
}

dir <- tempfile("extra-check-")
dir.create(dir)

# The extra rows.
extra <- read_rows(file.path(root, "src/core/table/latex_extra_rows.h"),
                   c("mode", "package", "encoding"))
# A row written with a command of inkmorph.sty's own (\inkmorphfi) loads
# the package too, as latex_requirements() does for it.
own <- grepl("\\\\inkmorph[A-Za-z]", extra$text)
items <- data.frame(tag = sprintf("X%05X", extra$code), latex = extra$text,
                    math = extra$mode == "M",
                    package = ifelse(own, paste0(extra$package, ifelse(nzchar(extra$package), ",", ""), "inkmorph"),
                                     extra$package),
                    encoding = extra$encoding, stringsAsFactors = FALSE)
res <- check_items(items, paste(items$package, extra$encoding, extra$mode), dir)
char <- vapply(extra$code, intToUtf8, "")

# What the PDF reads, made comparable: surrounding space (math spacing)
# dropped, a mark that pdftotext puts before its base moved after it (a
# negated relation built as \not\approx reads U+0338 then the relation),
# then composed (NFC) where the utf8 package is at hand.
comparable <- function(x) {
  x <- trimws(ifelse(is.na(x), "", x))
  x <- vapply(x, function(s) {
    cp <- utf8ToInt(s)
    mark <- function(c) (c >= 0x0300 & c <= 0x036F) | (c >= 0x20D0 & c <= 0x20FF)
    if (length(cp) >= 2L && mark(cp[1]) && !mark(cp[2])) cp <- c(cp[2], cp[1], cp[-(1:2)])
    if (length(cp)) intToUtf8(cp) else ""
  }, "", USE.NAMES = FALSE)
  if (requireNamespace("utf8", quietly = TRUE)) x <- utf8::utf8_normalize(x)
  x
}
extra_out <- data.frame(code = sprintf("U+%04X", extra$code), char = char, latex = extra$text,
                        mode = extra$mode, package = extra$package, encoding = extra$encoding,
                        compiles = res$ok, reads_back = !is.na(res$read) & comparable(res$read) == comparable(char),
                        read = ifelse(is.na(res$read), "", res$read),
                        error = ifelse(is.na(res$error), "", res$error), stringsAsFactors = FALSE)

# The accents: each on a letter, on a dotless i (above marks) or on i
# (below marks), stacked under a macron-accented e, and alone on "{}".
accents <- read_rows(file.path(root, "src/core/table/latex_accents.h"), c("place", "package", "encoding"))
accents$command <- accents$text
base_i <- ifelse(accents$place == "Above", "\\i", "i")
forms <- list(
  letter = paste0(accents$command, "{o}"),
  dotless = paste0(accents$command, "{", base_i, "}"),
  stacked = paste0(accents$command, "{\\={e}}"),
  alone = paste0(accents$command, "{}")
)
acc_res <- list()
for (form in names(forms)) {
  items <- data.frame(tag = sprintf("A%04X%s", accents$code, substr(form, 1, 1)),
                      latex = forms[[form]], math = FALSE, package = accents$package,
                      encoding = accents$encoding, stringsAsFactors = FALSE)
  acc_res[[form]] <- check_items(items, paste(form, accents$package, accents$encoding), dir)
}
# What the letter form should read back as: "o" and the mark, in either
# order and composed or not (pdftotext gives the accent glyph's own code,
# often the spacing form of the mark).
accent_out <- data.frame(code = sprintf("U+%04X", accents$code), latex = accents$command,
                         place = accents$place, package = accents$package,
                         encoding = accents$encoding, stringsAsFactors = FALSE)
for (form in names(forms)) {
  accent_out[[paste0(form, "_compiles")]] <- acc_res[[form]]$ok
  accent_out[[paste0(form, "_read")]] <- ifelse(is.na(acc_res[[form]]$read), "", acc_res[[form]]$read)
  accent_out[[paste0(form, "_error")]] <- ifelse(is.na(acc_res[[form]]$error), "", acc_res[[form]]$error)
}

write_tsv <- function(x, file) {
  x[] <- lapply(x, function(col) if (is.character(col)) gsub("[\t\n]", " ", col) else col)
  utils::write.table(x, file, sep = "\t", quote = FALSE, row.names = FALSE, fileEncoding = "UTF-8")
}
write_tsv(extra_out, file.path(out_dir, "extra-rows-check.tsv"))
write_tsv(accent_out, file.path(out_dir, "accents-check.tsv"))
pdfs <- file.path(out_dir, "pdf")
dir.create(pdfs, showWarnings = FALSE)
invisible(file.copy(list.files(file.path(dir, "pdf"), "\\.pdf$", full.names = TRUE), pdfs, overwrite = TRUE))
unlink(dir, recursive = TRUE)

cat(sprintf("extra rows: %d, compile %d, read back as their character %d\n",
            nrow(extra_out), sum(extra_out$compiles), sum(extra_out$reads_back)))
for (form in names(forms)) {
  cat(sprintf("accents %-8s: %d of %d compile\n", form, sum(acc_res[[form]]$ok), nrow(accents)))
}
bad <- extra_out[!extra_out$compiles, c("code", "latex", "error")]
if (nrow(bad)) print(bad, row.names = FALSE)
