# BibTeX input: LaTeX source whose converted characters each go out as one
# brace group, so that BibTeX's case changes and purify$ take each as one
# letter; ASCII stays byte for byte.

test_that("every converted character is one brace group and ASCII is untouched", {
  cases <- list(
    # input, math, fallback, expected
    list("\u03a0\u03bf\u03b9\u03ae", "ensuremath", "placeholder",
         "{\\textPi}{\\textomicron}{\\textiota}{\\'\\texteta}"),
    list("Nguy\u1ec5n V\u0103n", "ensuremath", "placeholder", "Nguy{\\~\\ecircumflex}n V{\\u{a}}n"),
    list("\u0141\u00f3d\u017a", "ensuremath", "placeholder", "{\\L{}}{\\'o}d{\\'z}"),
    # An ASCII base and its combining marks are one unit, composed first.
    list("Cafe\u0301", "ensuremath", "placeholder", "Caf{\\'e}"),
    list("e\u0323\u0302", "ensuremath", "placeholder", "{\\d\\ecircumflex}"),
    list("A\u0308\u0301", "ensuremath", "placeholder", "{\\'{\\\"A}}"),
    # Math: one group per character, the delimiters inside it.
    list("a \u2264 b", "ensuremath", "placeholder", "a {\\ensuremath{\\leq}} b"),
    list("\u2264\u2265", "ensuremath", "placeholder", "{\\ensuremath{\\leq}}{\\ensuremath{\\geq}}"),
    list("\u2264\u2265", "dollar", "placeholder", "{$\\leq$}{$\\geq$}"),
    list("\u2264\u2265", "bare", "placeholder", "{\\leq}{\\geq}"),
    # The closing brace ends the control word; no "{}" or space is needed.
    list("\u03bd x\u03bd", "ensuremath", "placeholder", "{\\textnu} x{\\textnu}"),
    list("@article{k, title = {A \\'{E} $x$ 50\\%}, note = \"q\"}", "ensuremath", "placeholder",
         "@article{k, title = {A \\'{E} $x$ 50\\%}, note = \"q\"}"),
    # Dropped characters leave no empty group behind.
    list("a\u200fb", "ensuremath", "placeholder", "ab"),
    list("\u4e2d", "ensuremath", "placeholder", "{\\inkmorphunmapped{4E2D}}"),
    list("\u4e2d", "ensuremath", "keep", "{\u4e2d}"),
    list("\u4e2d", "ensuremath", "drop", "")
  )
  for (case in cases) {
    label <- encodeString(case[[1]])
    expect_identical(to_latex(case[[1]], from = "bibtex", math = case[[2]], fallback = case[[3]]),
                     enc2utf8(case[[4]]), label = label)
  }
  # Both space styles give the same text: the braces end every control word.
  text <- "\u03bd \u03bd\n\u2264 \u0141 x"
  expect_identical(to_latex(text, from = "bibtex", spaces = "keep"), to_latex(text, from = "bibtex", spaces = "bare"))
  expect_identical(to_latex("abc", from = "bib"), "abc")
})

test_that("a file converts as the string does, whatever block a unit straddles", {
  # Longer than one read block of the file conversion: each padding moves
  # the block boundaries by one byte through the repeated piece, so that
  # they fall between a letter and its mark and inside each character.
  piece <- "e\u0301\u03ae\u2264\u0150{@} "
  expected_piece <- "{\\'e}{\\'\\texteta}{\\ensuremath{\\leq}}{\\H{O}}{@} "
  piece_bytes <- length(utf8_bytes(piece))
  repeats <- ceiling(1.2 * 2^20 / piece_bytes)
  for (pad in seq_len(piece_bytes) - 1L) {
    text <- paste0(strrep("a", pad), strrep(piece, repeats))
    input <- local_bytes_file(utf8_bytes(text))
    out <- withr::local_tempfile()
    inkmorph_file(input, out, from = "bibtex")
    expected <- utf8_bytes(paste0(strrep("a", pad), strrep(expected_piece, repeats)))
    expect_identical(read_bytes(out), expected, label = paste("padding", pad))
  }
  expect_identical(utf8_bytes(to_latex(text, from = "bibtex")), expected)
})

test_that("the other functions take bibtex as LaTeX input", {
  text <- "\u00e9 \u03b1 \u4e2d \u0219 \u2264"
  expect_identical(unmapped(text, from = "bibtex"), unmapped(text, from = "latex"))
  # Brace-protected units carry no spans (BibTeX would read the span's code
  # as letters of the word), so they need no accsupp.
  expect_identical(latex_requirements(text, from = "bibtex"),
                   setdiff(latex_requirements(text, from = "latex"), "\\usepackage{accsupp}"))
  expect_identical(latex_requirements(text, from = "bibtex", details = TRUE)$needs,
                   latex_requirements(text, from = "latex", details = TRUE)$needs)
  shown <- latex_rendering("\u00e9\u2264\u200f", from = "bibtex")
  expect_identical(shown$latex, c("{\\'e}", "{\\ensuremath{\\leq}}", ""))
  expect_identical(shown[c("source", "mode", "package")],
                   latex_rendering("\u00e9\u2264\u200f", from = "latex")[c("source", "mode", "package")])
})

# Converts `bib` (lines) with `from`, typesets every entry with the style
# plain, and returns the PDF's text as one NFC string with single spaces.
bibtex_document_text <- function(bib, from) {
  dir <- withr::local_tempdir()
  source <- file.path(dir, "source.bib")
  writeLines(enc2utf8(bib), source, useBytes = TRUE)
  inkmorph_file(source, file.path(dir, "refs.bib"), from = from)
  file.copy(latex_support_path(), dir)
  writeLines(c(
    "\\documentclass{article}",
    latex_requirements(file = source, from = from),
    "\\input{glyphtounicode}\\pdfgentounicode=1",
    # Wide lines and no hyphenation: each title reads back on one line.
    "\\pdfpagewidth=60cm \\textwidth=55cm \\hyphenpenalty=10000 \\exhyphenpenalty=10000",
    "\\pagestyle{empty}",
    "\\begin{document}",
    "\\nocite{*}",
    "\\bibliographystyle{plain}",
    "\\bibliography{refs}",
    "\\end{document}"
  ), file.path(dir, "doc.tex"))
  run <- function(command, args) {
    withr::with_dir(dir, system2(command, args, stdout = FALSE, stderr = FALSE))
  }
  pdflatex <- c("-interaction=nonstopmode", "-halt-on-error", "doc.tex")
  expect_identical(run("pdflatex", pdflatex), 0L)
  expect_identical(run("bibtex", "doc"), 0L)
  for (i in 1:2) status <- run("pdflatex", pdflatex)
  log <- readLines(file.path(dir, "doc.log"), warn = FALSE)
  expect(status == 0L, paste(c("pdflatex failed:", grep("^!", log, value = TRUE)), collapse = "\n"))
  if (status != 0L) return(NA_character_)
  lines <- system2("pdftotext", c("-enc", "UTF-8", shQuote(file.path(dir, "doc.pdf")), "-"), stdout = TRUE)
  Encoding(lines) <- "UTF-8"
  gsub("\\s+", " ", nfc(paste(lines, collapse = " ")))
}

test_that("BibTeX's lowercased titles keep protected letters whole", {
  skip_without_pdf_tools()
  testthat::skip_if(!nzchar(Sys.which("bibtex")), "bibtex is not available")
  skip_if_not_installed("utf8")
  bib <- c(
    "@article{kavafis, author = {Kavafis, Konstantinos},",
    "  title = {The Collected \u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1 of the Poet},",
    "  journal = {Nea Techni}, year = {1963}}",
    "@article{nguyen, author = {Nguy\u1ec5n, V\u0103n \u00c1nh},",
    "  title = {Truy\u1ec7n Ki\u1ec1u C\u1ee7a Nguy\u1ec5n Du},",
    "  journal = {V\u0103n H\u1ecdc}, year = {1998}}",
    "@article{dvorak, author = {Dvo\u0159\u00e1k, Pawe\u0142},",
    "  title = {Za\u017c\u00f3\u0142\u0107 G\u0119\u015bl\u0105 Ja\u017a\u0144: Historia \u0141odzi},",
    "  journal = {Studia}, year = {2001}}",
    "@article{erdos, author = {Erd\u0151s, P\u00e1l},",
    "  title = {Versek az \u0150szr\u0151l},",
    "  journal = {Nyugat}, year = {1975}}"
  )
  # What plain's change.case$ "t" makes of each title: the ASCII capitals
  # after the first letter lowered (not after ": "), a protected character
  # kept whole, and BibTeX's own foreign letters (\L) lowered by it.
  titles <- c(
    "The collected \u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1 of the poet",
    "Truy\u1ec7n ki\u1ec1u c\u1ee7a nguy\u1ec5n du",
    "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144: Historia \u0142odzi",
    "Versek az \u0151szr\u0151l"
  )
  authors <- c("Konstantinos Kavafis", "V\u0103n \u00c1nh Nguy\u1ec5n", "Pawe\u0142 Dvo\u0159\u00e1k",
               "P\u00e1l Erd\u0151s")
  protected <- bibtex_document_text(bib, "bibtex")
  for (expected in nfc(c(titles, authors))) {
    expect(grepl(expected, protected, fixed = TRUE),
           sprintf("\"%s\" is not in the PDF's text:\n%s", expected, protected))
  }
  # The style does lowercase: the capitals of the source titles are gone.
  expect_false(grepl("Collected", protected, fixed = TRUE))
  expect_false(grepl("Ki\u1ec1u", protected, fixed = TRUE))

  # Without the braces BibTeX lowers the names of the commands: \H (double
  # acute) becomes \h (hook above), so both letters of the Hungarian title
  # turn into other letters, and \textPi becomes \textpi. The Vietnamese
  # and Polish titles come out the same either way.
  unprotected <- bibtex_document_text(bib, "latex")
  expect_false(grepl(nfc(titles[4]), unprotected, fixed = TRUE))
  expect_false(grepl(nfc(titles[1]), unprotected, fixed = TRUE))
  expect_true(grepl(nfc("Versek az \u1ece"), unprotected, fixed = TRUE))
})
