# The read-back check: what a reader copies out of the PDF is what was
# converted.

test_that("the comparison forgives what fonts do to marks and nothing else", {
  skip_if_not_installed("utf8")
  cases <- data.frame(
    input = c("\u00c9", "\u1ec7", "\U0001D400", "\u05e9\u05dc\u05d5\u05dd", "\u1f00",
              "\u03d9", "\u1ecb", "\u0110", "ab", "\u00e9"),
    got = c("\u00b4E", "e\u0323\u0302", "A", "\u202b\u05e9\u05dc\u05d5\u05dd\u202c", "\u1fbf\u03b1",
            "\u03df", "i.", "\u00d0", "a b", ""),
    reads = c(TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE),
    stringsAsFactors = FALSE
  )
  expect_identical(reads_back(cases$input, cases$got), cases$reads)
})

# Reads back `tab`'s rows and compares with the listed exceptions.
expect_reads_back_as_listed <- function(tab) {
  result <- readback_check(tab)
  exceptions <- read_readback_exceptions(test_path("fixtures", "readback-exceptions.tsv"))
  exceptions <- exceptions[exceptions$code %in% tab$code, ]
  other <- result$code[result$status == "other text"]
  code <- function(x) sprintf("U+%04X", sort(x))
  # Rows that print another text without being listed, and listed rows
  # that now read back (the list must then shrink).
  expect_identical(code(setdiff(other, exceptions$code)), character())
  expect_identical(code(setdiff(exceptions$code, other)), character())
  # The placeholders are the scripts without a pdfLaTeX font, and the
  # Hebrew marks that cjhebrew's fonts lack.
  placeholder <- result[result$status == "placeholder", ]
  expect_true(all(placeholder$block %in% c("Armenian", "Georgian", "Georgian Supplement", "Hebrew",
                                           "Alphabetic Presentation Forms", "Currency Symbols")))
  hebrew_letters <- result[result$code >= 0x05D0 & result$code <= 0x05EA, ]
  expect_true(all(hebrew_letters$status == "reads back"))
  invisible(result)
}

test_that("a row of each block, mode and script reads back as its character, or is a listed exception", {
  skip_without_readback()
  result <- expect_reads_back_as_listed(sample_table_rows())
  # The sample holds rows that read back, listed exceptions and placeholders.
  expect_true(all(c("reads back", "other text", "placeholder") %in% result$status))
})

test_that("every row that compiles reads back as its character, or is a listed exception", {
  skip_on_cran()
  skip_without_readback()
  expect_reads_back_as_listed(latex_table())
})
