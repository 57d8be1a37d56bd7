# Typesets every default text of src/core/table/latex_default_texts.h in
# running T1 text, beside the table's own text for the same row, and reads
# both back out of the PDF with pdftotext (glyph-to-Unicode mapping on).
# A default text is typeset under fontenc with T1 and the row's encoding,
# textcomp, amsmath/amssymb/mathtools, the row's package and inkmorph.sty;
# the table's text under the preamble latex_requirements() gives for its
# character. \tracinglostchars=3 makes a glyph missing from its font stop
# the run. A math text goes inside \ensuremath, as the conversion writes it.
#
# Run from the package root with the package installed:
#
#   Rscript tools/check-default-texts.R [out-dir]
#
# Writes default-texts-check.tsv into out-dir (default tools/), one line
# per row: for the table's text and for the default text whether it
# compiles, TeX's first error, what the PDF reads back and whether that is
# the character. Leaves default-texts.pdf and default-texts.png (the default
# texts large, one per line, for a look at the glyphs) in out-dir/pdf (not
# committed).
args <- commandArgs(trailingOnly = TRUE)
root <- normalizePath(".")
out_dir <- if (length(args)) args[1] else file.path(root, "tools")
for (tool in c("pdflatex", "pdftotext", "pdftoppm")) {
  if (!nzchar(Sys.which(tool))) stop("needs ", tool, " on PATH")
}

# The read-back helpers of the tests: the same document, extraction and
# comparison as the read-back check of the table.
env <- new.env(parent = asNamespace("inkmorph"))
for (helper in c("helper-compile.R", "helper-readback.R")) {
  sys.source(file.path(root, "tests", "testthat", helper), envir = env)
}

# One brace-enclosed initialiser per line: hex key, raw-string text, then
# mode, package, encoding and reason.
read_defaults <- function(path) {
  lines <- readLines(path, encoding = "UTF-8", warn = FALSE)
  pattern <- '^\\s*\\{0x([0-9A-F]+), R"\\((.*)\\)", ([TM]), "([^"]*)", "([^"]*)", ([AGD])\\},\\s*$'
  lines <- lines[grepl(pattern, lines, perl = TRUE)]
  field <- function(k) sub(pattern, paste0("\\", k), lines, perl = TRUE)
  data.frame(code = strtoi(field(1), 16L), text = field(2), mode = field(3), package = field(4),
             encoding = field(5), reason = c(A = "alone", G = "glyph", D = "distinct")[field(6)],
             stringsAsFactors = FALSE, row.names = NULL)
}
defaults <- read_defaults(file.path(root, "src", "core", "table", "latex_default_texts.h"))
if (!nrow(defaults)) stop("no rows read from latex_default_texts.h")
table <- inkmorph::latex_table()
at <- match(defaults$code, table$code)
if (anyNA(at)) stop("a default text has no table row: ", paste(defaults$code[is.na(at)], collapse = " "))
char <- table$char[at]

in_mode <- function(text, mode) ifelse(mode == "M" | mode == "math", paste0("\\ensuremath{", text, "}"), text)
strict <- c("\\tracinglostchars=3", "\\parindent=0pt")

default_preamble <- function(package, encoding) {
  c(sprintf("\\usepackage[%s]{fontenc}", paste(unique(c(if (nzchar(encoding)) encoding, "T1")),
                                                collapse = ",")),
    "\\usepackage[utf8]{inputenc}",
    "\\usepackage{textcomp}",
    "\\usepackage{amsmath,amssymb,mathtools}",
    if (nzchar(package)) sprintf("\\usepackage{%s}", package),
    "\\usepackage{inkmorph}",
    strict)
}

# Typesets each of `texts` alone in its own document (an accent or a brace
# above or below the line would otherwise drift into the next row's text
# as pdftotext reads it). Returns read (NA: does not compile) and TeX's
# first error.
typeset <- function(texts, preambles, dir) {
  one <- function(i) {
    sub_dir <- file.path(dir, i)
    read <- env$readback_document(preambles[[i]], texts[i], sub_dir)
    error <- ""
    if (is.na(read)) {
      log <- readLines(file.path(sub_dir, "rows.log"), warn = FALSE)
      bang <- grep("^!", log, value = TRUE)
      error <- if (length(bang)) bang[1] else "pdflatex failed"
    }
    c(read, error)
  }
  cores <- if (.Platform$OS.type == "unix") max(1L, min(8L, parallel::detectCores()), na.rm = TRUE) else 1L
  res <- parallel::mclapply(seq_along(texts), one, mc.cores = cores)
  list(read = vapply(res, `[`, "", 1L), error = vapply(res, `[`, "", 2L))
}

dir <- tempfile("default-texts-")
dir.create(dir)
own <- typeset(in_mode(table$latex[at], table$mode[at]),
               lapply(char, function(ch) c(inkmorph::latex_requirements(ch), strict)),
               file.path(dir, "table"))
new <- typeset(in_mode(defaults$text, defaults$mode),
               Map(default_preamble, defaults$package, defaults$encoding),
               file.path(dir, "default"))

reads <- function(read) !is.na(read) & env$reads_back(char, ifelse(is.na(read), "", read))
flat <- function(x) gsub("[\t\n]", " ", ifelse(is.na(x), "", x))
out <- data.frame(code = sprintf("U+%04X", defaults$code), char = char, reason = defaults$reason,
                  table_latex = table$latex[at], table_compiles = !is.na(own$read),
                  table_reads_back = reads(own$read), table_read = flat(own$read),
                  table_error = flat(own$error),
                  latex = defaults$text, mode = defaults$mode, package = defaults$package,
                  encoding = defaults$encoding, compiles = !is.na(new$read),
                  reads_back = reads(new$read), read = flat(new$read), error = flat(new$error),
                  stringsAsFactors = FALSE)
utils::write.table(out, file.path(out_dir, "default-texts-check.tsv"), sep = "\t", quote = FALSE,
                   row.names = FALSE, fileEncoding = "UTF-8")

# The default texts large, each beside its code point, in one document with
# every package and encoding the rows name, for a look with the eye.
looks <- file.path(out_dir, "pdf")
dir.create(looks, showWarnings = FALSE)
encodings <- unique(defaults$encoding[nzchar(defaults$encoding)])
packages <- unique(defaults$package[nzchar(defaults$package)])
look <- env$run_pdflatex_keep(c(
  "\\documentclass{article}",
  sprintf("\\usepackage[%s]{fontenc}", paste(c(encodings, "T1"), collapse = ",")),
  "\\usepackage[utf8]{inputenc}", "\\usepackage{textcomp}", "\\usepackage{amsmath,amssymb,mathtools}",
  sprintf("\\usepackage{%s}", packages), "\\usepackage{inkmorph}",
  "\\usepackage[margin=15mm]{geometry}\\usepackage{multicol}\\pagestyle{empty}",
  "\\begin{document}\\Large\\begin{multicols}{4}",
  sprintf("\\noindent{\\ttfamily\\small %s}\\quad x%sx\\par", out$code[out$compiles],
          in_mode(defaults$text, defaults$mode)[out$compiles]),
  "\\end{multicols}\\end{document}"), file.path(dir, "look"))
if (look$ok) {
  file.copy(look$pdf, file.path(looks, "default-texts.pdf"), overwrite = TRUE)
  system2(Sys.which("pdftoppm"), shQuote(c("-png", "-r", "110", "-singlefile", look$pdf,
                                           file.path(looks, "default-texts"))))
}
unlink(dir, recursive = TRUE)

for (reason in unique(out$reason)) {
  r <- out[out$reason == reason, ]
  cat(sprintf("%-5s %2d rows: table text compiles %2d, reads back %2d; default text compiles %2d, reads back %2d\n",
              reason, nrow(r), sum(r$table_compiles), sum(r$table_reads_back), sum(r$compiles),
              sum(r$reads_back)))
}
cat(sprintf("all   %2d rows: table text compiles %2d, reads back %2d; default text compiles %2d, reads back %2d\n",
            nrow(out), sum(out$table_compiles), sum(out$table_reads_back), sum(out$compiles),
            sum(out$reads_back)))
bad <- out[!out$compiles | !out$reads_back, c("code", "char", "latex", "read", "error")]
if (nrow(bad)) {
  cat("\ndefault texts that do not compile or do not read back:\n")
  print(bad, row.names = FALSE)
}
if (!look$ok) cat("\nthe look-at document did not compile\n")
