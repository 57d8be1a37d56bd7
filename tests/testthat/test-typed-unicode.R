# UTF-8 typed straight into a pdfLaTeX document: inkmorph.sty declares every
# character that the converter prints, with the converter's own text, so
# that typed text compiles and prints as converted text does.

test_that("the package's declarations of typed characters are the converter's current texts", {
  sty <- readLines(latex_support_path(), encoding = "UTF-8")
  expect_identical(typed_unicode_part(sty), typed_unicode_declarations())
})

test_that("the preamble of typed text loads the support package whenever a character is beyond ASCII", {
  expect_identical(latex_requirements("x \u2264 y"), character())
  expect_identical(latex_requirements("x \u2264 y", typed = TRUE), "\\usepackage{inkmorph}")
  expect_identical(latex_requirements("\u0416", typed = TRUE), latex_requirements("\u0416"))
  expect_identical(latex_requirements("abc", typed = TRUE), character())
  expect_error(latex_requirements("\u2264", typed = TRUE, inline = TRUE), class = "inkmorph_error_argument")
})

test_that("every corpus line typed raw typesets and reads back as the converted line", {
  skip_on_cran()
  skip_without_pdf_tools()
  dir <- local_dir()
  for (path in corpus_files(test_path("fixtures", "corpus"))) {
    lines <- corpus_lines(path)
    got <- typed_comparison(lines, file.path(dir, basename(path)))
    expect(length(got$failed$positions) == 0L,
           sprintf("%s: typed lines that do not typeset: %s\n%s", basename(path),
                   paste(got$failed$positions, collapse = ", "),
                   paste(vapply(got$failed$results, `[[`, "", "error"), collapse = "\n")))
    # Converted Arabic is set in right-to-left runs of joined words, and so
    # is converted Hebrew across the ASCII quotes of its abbreviations; typed
    # Arabic, and typed Hebrew past such a quote, are not (they typeset, and
    # read back in the order of the page).
    rtl_typed <- grepl("[\u0600-\u06ff]", lines) | grepl("[\u05d0-\u05ea][\"'][\u05d0-\u05ea]", lines)
    differ <- which((is.na(got$typed_text) | got$typed_text != got$converted_text) & !rtl_typed)
    expect(length(differ) == 0L,
           sprintf("%s: %d lines read back otherwise than converted, such as line %d:\n%s\n%s",
                   basename(path), length(differ), differ[1], got$typed_text[differ[1]],
                   got$converted_text[differ[1]]))
  }
})

# A typed document of its own, compiled in nonstop mode: its PDF text (one
# string, single spaces) and its log.
typed_document <- function(preamble, body) {
  dir <- local_dir(.local_envir = parent.frame())
  file.copy(latex_support_path(), dir)
  writeLines(enc2utf8(c("\\documentclass{article}", preamble, "\\begin{document}", body,
                        "\\end{document}")), file.path(dir, "doc.tex"), useBytes = TRUE)
  status <- withr::with_dir(dir, system2("pdflatex", c("-interaction=nonstopmode", "doc.tex"),
                                         stdout = FALSE, stderr = FALSE))
  log <- readLines(file.path(dir, "doc.log"), warn = FALSE)
  text <- if (file.exists(file.path(dir, "doc.pdf"))) {
    out <- system2("pdftotext", c("-enc", "UTF-8", shQuote(file.path(dir, "doc.pdf")), "-"), stdout = TRUE)
    Encoding(out) <- "UTF-8"
    trimws(gsub("\\s+", " ", paste(out, collapse = " ")))
  } else NA_character_
  list(status = status, errors = grep("^!", log, value = TRUE), log = paste(log, collapse = "\n"),
       text = text)
}

test_that("typed characters work in math, without their encoding, and beyond the table", {
  skip_without_pdf_tools()
  # In math, a text character is set in \text and a math one in math mode;
  # Ж without T2A and 中, which has no text, print their placeholders with
  # a warning; a sequence of typed Hebrew words stays one run.
  body <- c("$x \u2264 y, \u00e9 \u2208 A_{\u03b1}$ and \u2264 \u221e\\par",
            "\u0416 and \u4e2d\\par",
            "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd\\par")
  typed <- typed_document(c("\\usepackage[T1]{fontenc}", "\\usepackage{inkmorph}"), body)
  expect_identical(typed$errors, character())
  expect_identical(typed$status, 0L)
  expect_match(typed$log, "U+0416 typed as UTF-8 needs T2A", fixed = TRUE)
  expect_match(typed$log, "Unicode character U+4E2D has no pdfLaTeX", fixed = TRUE)
  converted <- typed_document(c("\\usepackage[T1]{fontenc}", "\\usepackage{inkmorph}"),
                              c(sprintf("$x %s y, \\text{%s} %s A_{\\text{%s}}$ and %s %s\\par",
                                        to_latex("\u2264"), to_latex("\u00e9"), to_latex("\u2208"),
                                        to_latex("\u03b1"), to_latex("\u2264"), to_latex("\u221e")),
                                "\\inkmorphunmapped{0416} and \\inkmorphunmapped{4E2D}\\par",
                                paste0(to_latex("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"), "\\par")))
  expect_identical(typed$text, converted$text)

  # The option notyped leaves UTF-8 input to LaTeX: 中 is its error again.
  plain <- typed_document("\\usepackage[notyped]{inkmorph}", "\u4e2d")
  expect_match(paste(plain$errors, collapse = "\n"), "Unicode character", fixed = TRUE)
})
