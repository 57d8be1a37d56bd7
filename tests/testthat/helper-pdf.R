# Typesetting documents and reading their text back from the PDF.

skip_without_pdf_tools <- function() {
  skip_without_pdflatex()
  testthat::skip_if(!nzchar(Sys.which("pdftotext")), "pdftotext is not available")
}

# Composed (NFC) form, so that text read from a PDF and the input compare
# whatever form each came in.
nfc <- function(x) {
  testthat::skip_if_not_installed("utf8")
  utf8::utf8_normalize(x)
}

# The text of a PDF, one element per line, NFC, from `pdftotext -layout`.
pdf_lines <- function(pdf) {
  out <- tempfile(fileext = ".txt")
  status <- system2("pdftotext", c("-layout", "-enc", "UTF-8", shQuote(pdf), shQuote(out)))
  testthat::expect_identical(status, 0L)
  nfc(readLines(out, encoding = "UTF-8", warn = FALSE))
}

# Compiles a LaTeX document (its lines) with pdflatex in a fresh folder with
# a copy of inkmorph.sty; fails the test with the log's errors when it does
# not compile. Returns the text of the PDF as pdf_lines() reads it.
typeset_lines <- function(document) {
  dir <- tempfile("typeset")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  file.copy(inkmorph::latex_support_path(), dir)
  writeLines(enc2utf8(document), file.path(dir, "doc.tex"), useBytes = TRUE)
  status <- withr::with_dir(dir, system2(
    "pdflatex", c("-interaction=nonstopmode", "-halt-on-error", "doc.tex"),
    stdout = FALSE, stderr = FALSE
  ))
  log <- readLines(file.path(dir, "doc.log"), warn = FALSE)
  testthat::expect(status == 0L, paste(c("pdflatex failed:", grep("^!", log, value = TRUE)), collapse = "\n"))
  if (status != 0L) return(character())
  pdf_lines(file.path(dir, "doc.pdf"))
}

# For each row of `data`, a line of `lines` holding its cells in order, as
# pdftotext -layout prints a table row: cells separated by spaces.
expect_table_rows <- function(lines, data) {
  cells <- lapply(data, function(column) {
    if (is.numeric(column)) format(column, trim = TRUE) else nfc(as.character(column))
  })
  for (i in seq_len(nrow(data))) {
    row <- vapply(cells, `[`, "", i)
    pattern <- paste0("(^|\\s)", paste(vapply(row, escape_regex, ""), collapse = "\\s+"), "(\\s|$)")
    testthat::expect(any(grepl(pattern, lines, perl = TRUE)),
                     sprintf("no line of the PDF reads as row %d: %s\nPDF text:\n%s", i,
                             paste(row, collapse = " | "), paste(lines, collapse = "\n")))
  }
}

escape_regex <- function(x) gsub("([][{}()*+?.^$|\\\\])", "\\\\\\1", x)
