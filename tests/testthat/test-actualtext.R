# Spans that carry a character's text (\inkmorphchar{HEX}{...}) around the
# renderings whose glyphs do not, and breaks between glyphs that would
# otherwise join into a ligature the text did not ask for.

test_that("a rendering whose glyphs read back as another text is drawn in a span, and no other", {
  cases <- list(
    # character, what to_latex() writes
    list("\u0219", "\\inkmorphchar{0219}{\\textcommabelow{s}}"),
    list("\u2260", "\\inkmorphchar{2260}{\\ensuremath{\\neq }}"),
    list("\U0001D400", "\\inkmorphchar{1D400}{\\ensuremath{\\mathbf{A}}}"),
    list("a\u1d62", "a\\inkmorphchar{1D62}{\\textsubscript{i}}"),
    list("\u0456x", "\\inkmorphchar{0456}{\\cyrii }x"),
    list("^", "\\inkmorphchar{005E}{\\^{ }}"),
    # Glyphs that carry their text need none.
    list("Caf\u00e9 \u2264 \u0436", "Caf\\'e \\ensuremath{\\leq } \\cyrzh{}"),
    # The placeholder carries its own; a character kept as its bytes none.
    list("\u4e2d", "\\inkmorphunmapped{4E2D}")
  )
  for (case in cases) expect_identical(to_latex(case[[1]]), case[[2]], label = case[[1]])
  # A letter and its mark take the span of the letter they compose.
  expect_identical(to_latex("s\u0326 e\u0301"), to_latex("\u0219 \u00e9"))
  expect_identical(to_latex("\u4e2d", fallback = "keep"), "\u4e2d")
  # LaTeX input: ASCII stays as it is, the rest as in plain text.
  expect_identical(to_latex("$x^2$ \u2260", from = "latex"), "$x^2$ \\inkmorphchar{2260}{\\ensuremath{\\neq }}")
  # Brace-protected units stay one group that BibTeX reads as one letter.
  expect_identical(to_latex("\u0219", from = "bibtex"), "{\\textcommabelow{s}}")
  # The table's own rule keeps its exact bytes.
  expect_identical(to_latex("\u0456\u2260", from = "table"), "\\cyrii \\neq ")
  # Math runs close inside the span, so that it holds them whole.
  expect_identical(to_latex("\u2264\u2260", math = "dollar"),
                   "$\\leq $\\inkmorphchar{2260}{$\\neq $}")
})

test_that("a text ending in a ligature glyph never joins the next one", {
  cases <- list(
    list(">>", "\\textgreater{}\\textgreater{}"),
    list("<< x >>", "\\textless{}\\textless{} x \\textgreater{}\\textgreater{}"),
    list("\u2019\u2019", "\\textquoteright{}\\textquoteright{}"),
    list("\u2018\u2018", "\\textquoteleft{}\\textquoteleft{}"),
    list("a--b", "a-{}-b"),
    list(",,", ",{},")
  )
  for (case in cases) expect_identical(to_latex(case[[1]]), case[[2]], label = case[[1]])
  # Under spaces = "bare" as well.
  expect_identical(to_latex(">>", spaces = "bare"), "\\textgreater{}\\textgreater{}")
})

test_that("a file converts as the string does, whatever block a span or ligature break straddles", {
  piece <- "\u0219>>\u2019\u2019--\u2260^ "
  piece_bytes <- length(utf8_bytes(piece))
  repeats <- ceiling(1.2 * 2^20 / piece_bytes)
  expected_piece <- to_latex(piece)
  for (pad in seq_len(piece_bytes) - 1L) {
    text <- paste0(strrep("a", pad), strrep(piece, repeats))
    input <- local_bytes_file(utf8_bytes(text))
    out <- withr::local_tempfile()
    inkmorph_file(input, out)
    expect_identical(read_bytes(out), utf8_bytes(to_latex(text)), label = paste("padding", pad))
  }
  expect_identical(to_latex(strrep(piece, 3)), strrep(expected_piece, 3))
})

test_that("latex_requirements() loads accsupp and the support package for a span, inline too", {
  expect_identical(latex_requirements("\u2260"), c("\\usepackage{accsupp}", "\\usepackage{inkmorph}"))
  inline <- latex_requirements("\u2260", inline = TRUE)
  expect_identical(inline[1], "\\usepackage{accsupp}")
  expect_true(any(grepl("\\DeclareRobustCommand*\\inkmorphchar", inline, fixed = TRUE)))
  expect_false(any(grepl("DeclareOption", inline, fixed = TRUE)))
  expect_true("accsupp" %in% texlive_packages(latex_requirements("\u2260")))
})

# Typesets `body` in `class`, with hyperref or not and the spans on or off,
# twice (for the bookmarks), and returns the PDF's text and the bookmarks.
span_document <- function(class, hyperref, body, spans = TRUE) {
  dir <- tempfile("actualtext-")
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  text <- c("\\documentclass{", class, "}")
  document <- c(sprintf("\\documentclass{%s}", class),
                if (!spans) "\\PassOptionsToPackage{noactualtext}{inkmorph}",
                latex_requirements(body), "\\input{glyphtounicode}\\pdfgentounicode=1",
                if (hyperref && class != "beamer") "\\usepackage{hyperref}",
                "\\begin{document}",
                if (class == "beamer") {
                  c("\\section{", to_latex(body), "}\\begin{frame}{", to_latex(body), "}",
                    to_latex(body), "\\end{frame}")
                } else {
                  c(sprintf("\\section{%s}", to_latex(body)), to_latex(body),
                    sprintf("\\footnote{%s}", to_latex(body)))
                },
                "\\end{document}")
  result <- run_pdflatex_keep(document, dir, runs = 2L)
  testthat::expect(result$ok, paste(c(class, grep("^!", result$log, value = TRUE)), collapse = "\n"))
  if (!result$ok) return(NULL)
  text <- system2("pdftotext", shQuote(c("-enc", "UTF-8", result$pdf, "-")), stdout = TRUE)
  Encoding(text) <- "UTF-8"
  out <- file.path(dir, "rows.out")
  list(text = text, bookmarks = if (file.exists(out)) readLines(out, warn = FALSE) else character())
}

test_that("spans copy as the text in article, memoir and beamer, with and without hyperref, and can be turned off", {
  skip_on_cran()
  skip_without_readback()
  body <- "Bucure\u0219ti \u0456 ph\u1ee5c \u2260 \u211d a\u1d62 \U0001D400 >> \u4e2d ^"
  for (class in c("article", "memoir", "beamer")) {
    for (hyperref in c(FALSE, TRUE)) {
      got <- span_document(class, hyperref, body)
      if (is.null(got)) next
      # The heading, the body and the footnote (or the frame's title).
      exact <- grepl(readback_strict_normalise(body), readback_strict_normalise(got$text), fixed = TRUE)
      expect(sum(exact) >= 2L, sprintf("%s%s: no two lines read back as %s:\n%s", class,
                                      if (hyperref) " + hyperref" else "", body,
                                      paste(got$text, collapse = "\n")))
      if (hyperref || class == "beamer") {
        # The bookmark holds each character, the mathematical bold A as
        # its surrogate pair, in the PDF string's octal UTF-16.
        expect_true(any(grepl("\\002\\031", got$bookmarks, fixed = TRUE) &
                          grepl("\\330\\065\\334\\000", got$bookmarks, fixed = TRUE)), label = class)
      }
    }
  }
  off <- span_document("article", FALSE, "\u0456\u2260\u0219", spans = FALSE)
  expect_false(any(grepl(readback_strict_normalise("\u0456\u2260\u0219"), readback_strict_normalise(off$text),
                         fixed = TRUE)))
})

test_that("ligatures = \"tex\" leaves the ASCII quotes, hyphens and commas to TeX's typography", {
  x <- "``a'' -- b --- c,, d >> e"
  tex <- to_latex(x, ligatures = "tex")
  expect_identical(tex, "``a'' -- b --- c,, d \\textgreater{}\\textgreater{} e")
  expect_false(grepl("``", to_latex(x), fixed = TRUE))
  # Only plain text reads it.
  expect_identical(to_latex(x, from = "latex", ligatures = "tex"), to_latex(x, from = "latex"))
  # A file, in blocks whose boundaries fall between the two signs.
  piece <- "``q'' --- "
  text <- paste0("a", strrep(piece, ceiling(1.2 * 2^20 / nchar(piece))))
  input <- local_bytes_file(utf8_bytes(text))
  out <- withr::local_tempfile()
  inkmorph_file(input, out, ligatures = "tex")
  expect_identical(read_bytes(out), utf8_bytes(text))
})

test_that("ligatures = \"tex\" prints TeX's quotes and dashes", {
  skip_without_readback()
  x <- "``a'' -- b --- c"
  dir <- tempfile("ligatures-")
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  got <- readback_document(latex_requirements(x), to_latex(x, ligatures = "tex"), dir)
  expect_true(reads_back_strictly("\u201ca\u201d \u2013 b \u2014 c", got))
  got <- readback_document(latex_requirements(x), to_latex(x), file.path(dir, "break"))
  expect_true(reads_back_strictly(x, got))
})
