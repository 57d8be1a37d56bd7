# The support files of the preamble, one call for all of them, and the
# README's route to a PDF with bookmarks under hyperref.

test_that("latex_support_files() lists every file the preamble loads and copies them", {
  installed <- latex_support_files()
  expect_identical(basename(installed[1]), "inkmorph.sty")
  expect_true("inkmorph-pu.def" %in% basename(installed))
  expect_identical(installed[1], normalizePath(latex_support_path(), "/"))
  expect_true(all(file.exists(installed)))

  dir <- file.path(withr::local_tempdir(), "new", "folder")
  copies <- latex_support_files(dir)
  expect_identical(basename(copies), basename(installed))
  expect_identical(unname(tools::md5sum(copies)), unname(tools::md5sum(installed)))
  # A copy of the user's own is replaced only when asked to be.
  writeLines("% mine", copies[1])
  latex_support_files(dir, overwrite = FALSE)
  expect_identical(readLines(copies[1]), "% mine")
  latex_support_files(dir)
  expect_identical(unname(tools::md5sum(copies[1])), unname(tools::md5sum(installed[1])))
  blocked <- file.path(withr::local_tempfile(lines = "a file"), "folder")
  expect_error(latex_support_files(blocked), class = "inkmorph_error_file")
})

# The bookmarks of a PDF, one title a line, from qpdf's JSON dump.
pdf_bookmarks <- function(pdf) {
  json <- system2("qpdf", c("--json", "--json-key=outlines", shQuote(pdf)), stdout = TRUE)
  titles <- function(items) unlist(lapply(items, function(item) c(item$title, titles(item$kids))))
  titles(jsonlite::fromJSON(paste(json, collapse = "\n"), simplifyVector = FALSE)$outlines)
}

test_that("beamer and memoir with hyperref, as the README sets them up, give exact bookmarks", {
  skip_on_cran()
  skip_without_pdflatex()
  skip_if(!nzchar(Sys.which("qpdf")), "qpdf is not available")
  skip_if_not_installed("jsonlite")
  titles <- c("Nguy\u1ec5n Du", "\u0412\u043e\u0439\u043d\u0430 \u0438 \u043c\u0438\u0440",
              "\u05e9\u05dc\u05d5\u05dd \u05e2\u05dc\u05d9\u05db\u05dd",
              "\u039a\u03b1\u03b2\u03ac\u03c6\u03b7\u03c2: \u1f21 \u1f38\u03b8\u03ac\u03ba\u03b7",
              "\u0398\u03ad\u03bc\u03b1 \u039e", "x \u2264 \u221e")
  preamble <- latex_requirements(titles)
  latex <- to_latex(titles)
  documents <- list(
    beamer = c("\\documentclass{beamer}", preamble, "\\begin{document}",
               unlist(lapply(latex, function(t) c(sprintf("\\section{%s}", t), "\\begin{frame}", t, "\\end{frame}")))),
    memoir = c("\\documentclass{memoir}", preamble, "\\usepackage{hyperref}", "\\begin{document}",
               unlist(lapply(latex, function(t) c(sprintf("\\chapter{%s}", t), t))))
  )
  for (class in names(documents)) {
    dir <- withr::local_tempdir()
    writeLines(c(documents[[class]], "\\end{document}"), file.path(dir, "doc.tex"), useBytes = TRUE)
    latex_support_files(dir)
    withr::with_dir(dir, for (run in 1:2) {
      system2("pdflatex", c("-interaction=nonstopmode", "-halt-on-error", "doc.tex"), stdout = FALSE, stderr = FALSE)
    })
    expect_true(file.exists(file.path(dir, "doc.pdf")), label = class)
    expect_identical(nfc(pdf_bookmarks(file.path(dir, "doc.pdf"))), nfc(titles), label = class)
  }
})
