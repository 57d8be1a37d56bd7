# latex_requirements() and the support package: the preamble that converted
# text needs, and a multilingual document that compiles under it.

test_that("latex_requirements() lists the encodings and packages the characters need", {
  expect_identical(latex_requirements("caf\u00e9 \u2264"), "\\usepackage[T1]{fontenc}")
  lines <- latex_requirements(c("\u0436", NA, "\u1ea5\u0259", "\u0e01"))
  expect_identical(lines[1], "\\usepackage[T2A,T5,LTH,T1]{fontenc}")
  expect_true("\\usepackage{tipa}" %in% lines)
  expect_identical(lines[length(lines)], "\\usepackage{inkmorph}")
  greek_numbers <- latex_requirements("\U00010144")
  expect_identical(match(c("\\usepackage[greek,english]{babel}", "\\usepackage{athnum}"), greek_numbers),
                   c(2L, 3L))
})

test_that("latex_requirements(details = TRUE) tells which character needs which line", {
  got <- latex_requirements("\u0436x\u2264\u05d0\u00e9", details = TRUE)
  expect_identical(got$char, c("\u00e9", "\u0436", "\u05d0", "\u2264"))
  expect_identical(got$needs, c("\\usepackage[T1]{fontenc}", "\\usepackage[T2A,T1]{fontenc}",
                                "\\usepackage{inkmorph}", NA))
  expect_identical(got$mode, c("text", "text", "text", "math"))
})

test_that("latex_requirements() reads a file and refuses bad arguments", {
  path <- test_path("fixtures", "running-text.txt")
  expect_identical(latex_requirements(file = path),
                   latex_requirements(readLines(path, encoding = "UTF-8")))
  expect_error(latex_requirements(1), class = "inkmorph_error_argument")
  expect_error(latex_requirements("a", details = NA), class = "inkmorph_error_argument")
  expect_error(latex_requirements(file = c("a", "b")), class = "inkmorph_error_argument")
  expect_error(latex_requirements(file = tempfile()), class = "inkmorph_error_file")
  broken <- rawToChar(as.raw(c(0x61, 0xff)))
  Encoding(broken) <- "UTF-8"
  expect_error(latex_requirements(broken), class = "inkmorph_error_encoding")
})

test_that("a file read in blocks needs what the same text as a string needs", {
  # Many file blocks long, its period prime to the block size, so that the
  # ends of blocks cut characters and pairs of marks; NUL bytes are no
  # characters of the text.
  unit <- "\u0436e\u0301\u0304 \u2264\u00e9"
  filler <- strrep("a", 4092L)
  text <- paste0(strrep(paste0(filler, unit), 600L), "\u05d0")
  path <- withr::local_tempfile()
  writeBin(charToRaw(enc2utf8(text)), path)
  for (from in c("text", "table")) {
    for (details in c(FALSE, TRUE)) {
      expect_identical(latex_requirements(file = path, from = from, details = details),
                       latex_requirements(text, from = from, details = details))
    }
  }
  writeBin(as.raw(c(0x65, 0xcc, 0x81, 0x00, 0xcc, 0x84)), path)
  # A mark alone is an accent over nothing, drawn in a span.
  spans <- c("\\usepackage{accsupp}", "\\usepackage{inkmorph}")
  expect_identical(latex_requirements(file = path), c("\\usepackage{tipa}", spans))
  # Marks at the start of an element follow nothing of the element before.
  expect_identical(latex_requirements(c("e\u0301", "\u0304")), spans)
})

test_that("the knitr hook's codes skip invalid elements and keep first appearance", {
  broken <- rawToChar(as.raw(c(0x61, 0xe2, 0x82)))
  Encoding(broken) <- "UTF-8"
  read <- .Call(inkmorph:::C_DistinctCodes, c("\u0436b", NA, broken, "b\u00e9\u0436"), TRUE)
  expect_identical(read$code, c(0x436L, 0x62L, 0xe9L))
  expect_error(.Call(inkmorph:::C_DistinctCodes, broken, FALSE), class = "inkmorph_error_encoding")
})

test_that("the installed inkmorph.sty holds the declarations the table calls for", {
  sty <- readLines(latex_support_path())
  ns <- compile_internals()
  expect_identical(ns$support_generated_part(sty), ns$support_declarations())
  pu <- readLines(file.path(dirname(latex_support_path()), "inkmorph-pu.def"), encoding = "UTF-8")
  expect_identical(pu, ns$support_pdf_file())
  expect_true(any(sty == "\\inkmorph@hebrew{\\HebAlef}{39}{alef}{05D0}"))
  expect_true(any(sty == "\\inkmorph@hebplaceholder{\\hebetnahta}{0591}"))
  expect_true(any(sty == "\\inkmorph@lateaccent{T5}{\\h}"))
  expect_true(any(sty == "\\inkmorph@symbol{T5}{\\Ecircumflex}"))
  expect_true(any(pu == "\\inkmorph@pu@key{\\h \\ACIRCUMFLEX }{\\9036\\250}"))
  expect_true(any(sty == "\\inkmorph@symbol{T2A}{\\CYRZH}"))
})

test_that("a multilingual text, converted with math in \\ensuremath, compiles under its preamble", {
  skip_without_pdflatex()
  lines <- readLines(test_path("fixtures", "running-text.txt"), encoding = "UTF-8")
  body <- paste0(to_latex(lines, math = "ensuremath"), "\\par")
  dir <- withr::local_tempdir()
  document <- c("\\documentclass{article}", latex_requirements(lines),
                "\\begin{document}", body, "\\end{document}")
  result <- run_pdflatex(document, dir, Sys.which("pdflatex"), dirname(latex_support_path()))
  expect_identical(result$error, NA_character_)
  expect_true(result$ok)
})

expect_rows_compile_in_running_text <- function(tab) {
  result <- compile_check(tab, support = TRUE)
  none <- result$code[result$found == "none"]
  expect_identical(format_code(none), character())
}

test_that("a row of each block, mode and script compiles in running text under its preamble", {
  skip_without_pdflatex()
  expect_rows_compile_in_running_text(sample_table_rows())
})

test_that("every row compiles in running text under its preamble and inkmorph.sty", {
  skip_on_cran()
  skip_without_pdflatex()
  expect_rows_compile_in_running_text(latex_table())
})

test_that("the README's bibliography compiles under its preamble", {
  skip_without_pdflatex()
  bib <- utils::read.delim(system.file("examples", "bibliography.tsv", package = "inkmorph"),
                           encoding = "UTF-8", quote = "", colClasses = "character")
  latex <- function(x) to_latex(x, math = "ensuremath")
  entries <- sprintf("\\item %s: \\emph{%s}, %s.", latex(bib$author), latex(bib$title), bib$year)
  preamble <- latex_requirements(c(bib$author, bib$title))
  document <- c("\\documentclass{article}", preamble[-length(preamble)],
                "\\usepackage[arabic,english]{babel}", preamble[length(preamble)],
                "\\begin{document}", "\\begin{enumerate}", entries, "\\end{enumerate}",
                "\\end{document}")
  result <- run_pdflatex(document, withr::local_tempdir(), Sys.which("pdflatex"),
                                             dirname(latex_support_path()))
  expect_identical(result$error, NA_character_)
  expect_true(result$ok)
})
