# The default conversion writes one text per character, so that what it
# writes can be read back: no two characters of different NFC forms share
# a text, and no character is written as an ASCII text.

test_that("every character the conversion writes has a text of its own in every setting", {
  skip_if_not_installed("utf8")
  chars <- writable_chars()
  # Rows, extra rows and the forms built from Unicode data are all there.
  expect_true(all(latex_table()$char %in% chars))
  expect_true(all(c("\u025b", "\ufb01", "\u1ebf", "\u2074") %in% chars))
  shared <- shared_texts(chars)
  expect(nrow(shared) == 0L,
         paste(c("texts written for more than one character:",
                 sprintf("%s %s %s: %s for %s", shared$from, shared$math, shared$spaces, shared$latex,
                         shared$chars)), collapse = "\n"))
})

test_that("the check finds a shared text and an ASCII text", {
  skip_if_not_installed("utf8")
  # Under the table's exact rule µ and μ are both \textmu and U+2010 is "-":
  # the same check over those texts must name them.
  exact_rule <- data.frame(from = "table", math = "bare", spaces = "bare", stringsAsFactors = FALSE)
  found <- shared_texts(c("\u00b5", "\u03bc", "\u2010", "-", "\u00e9"), exact_rule)
  expect_setequal(found$chars, c("U+00B5 U+03BC", "U+002D U+2010"))
  expect_identical(nrow(shared_texts(c("\u00b5", "\u03bc", "\u2010", "-", "\u00e9"))), 0L)
  exact <- function(x) to_latex(x, from = "table")
  expect_identical(exact("\u00b5"), exact("\u03bc"))
  expect_identical(exact("\u2010"), "-")
  expect_false(identical(to_latex("\u00b5"), to_latex("\u03bc")))
})

# The characters that share a table text with another, and the ligatures
# and ASCII-like characters, with the character whose glyph each prints.
distinct_cases <- data.frame(
  code = c(0x00B5, 0x018F, 0x025B, 0x0278, 0x028A, 0x02BB, 0x02BC, 0x0337, 0x05A2, 0x06D5, 0x1D4C,
           0x1DB2, 0x1FBD, 0x1FFD, 0x2010, 0x2015, 0x2024, 0x2025, 0x203C, 0x20D8, 0x20D9, 0x20DA,
           0x20DD, 0x2212, 0x22A6, 0x22FF, 0x2A2F, 0x3008, 0x3009, 0xFB00, 0xFB01, 0xFB02, 0xFB03,
           0xFB04, 0xFB06),
  stringsAsFactors = FALSE)

test_that("the characters with texts of their own compile and read back as themselves", {
  skip_on_cran()
  skip_without_readback()
  tab <- data.frame(code = distinct_cases$code, char = intToUtf8(distinct_cases$code, multiple = TRUE),
                    block = "", stringsAsFactors = FALSE)
  # A line that ends in a hyphen is joined to the next by pdftotext: the
  # hyphen in a document of its own.
  hyphen <- tab$code == 0x2010
  got <- rbind(readback_check(tab[!hyphen, ], cores = 2L), readback_check(tab[hyphen, ], cores = 1L))
  got <- got[match(tab$code, got$code), ]
  expect_false(any(got$status == "does not compile"), label = paste(got$char[got$status == "does not compile"], collapse = " "))
  # Each is drawn in a span that carries its own text, so each copies as
  # itself, whatever glyph it shares with another character.
  expected <- tab$char
  expect_identical(readback_normalise(got$got), readback_normalise(expected))
})

test_that("the inline preamble defines the commands of those characters", {
  skip_on_cran()
  skip_without_pdflatex()
  chars <- intToUtf8(distinct_cases$code, multiple = TRUE)
  text <- paste(to_latex(chars), collapse = " ")
  preamble <- latex_requirements(chars, inline = TRUE)
  expect_false(any(grepl("usepackage{inkmorph}", preamble, fixed = TRUE)))
  document <- c("\\documentclass{article}", preamble, "\\begin{document}", text, "\\end{document}")
  result <- run_pdflatex_keep(document, tempfile("inline-distinct-"), support = FALSE)
  expect(result$ok, paste(c("the inline document does not compile:", grep("^!", result$log, value = TRUE)),
                          collapse = "\n"))
})
