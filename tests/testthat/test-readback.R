# The read-back check: what a reader copies out of the PDF is what was
# converted, compared strictly.

test_that("the strict comparison takes canonical equivalents and white space as equal, and nothing else", {
  skip_if_not_installed("utf8")
  cases <- data.frame(
    input = c("\u1ec7", "\u05e9\u05dc\u05d5\u05dd", "ab", "a\u00a0b\u2009c", "\u00c9", "\U0001D400",
              "\u2260", "a\u1d62", "\u1ecb", "\u0110", "\u00e9", "ab"),
    got = c("e\u0323\u0302", "\u202b\u05e9\u05dc\u05d5\u05dd\u202c", "a b", "abc", "\u00b4E", "A",
            "\u0338=", "ai", "i.", "\u00d0", "", "ba"),
    strict = c(TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
    stringsAsFactors = FALSE
  )
  expect_identical(reads_back_strictly(cases$input, cases$got), cases$strict)
  expect_identical(reads_back_strictly("x", NA_character_), FALSE)
})

# Reads back `tab`'s rows strictly: every row compiles, and the rows that
# do not read back exactly are the listed exceptions (the list must shrink
# when one of them comes to read back).
expect_rows_read_back <- function(tab) {
  result <- readback_check(tab)
  expect_identical(sprintf("U+%04X", result$code[is.na(result$got)]), character())
  exceptions <- read_readback_exceptions(test_path("fixtures", "readback-exceptions.tsv"))
  exceptions <- exceptions[exceptions$code %in% tab$code, ]
  other <- result$code[!result$strict]
  code <- function(x) sprintf("U+%04X", sort(x))
  expect_identical(code(setdiff(other, exceptions$code)), character())
  expect_identical(code(setdiff(exceptions$code, other)), character())
  invisible(result)
}

test_that("a row of each block, mode and script reads back exactly", {
  skip_without_readback()
  tab <- sample_table_rows()
  result <- expect_rows_read_back(tab)
  # The spans do it: without them, built accents, math symbols, letters
  # whose glyph carries another name and the boxed code points read back
  # as something else.
  plain <- readback_check(tab, spans = FALSE)
  expect_gt(sum(!plain$strict), 0L)
  expect_true(all(result$strict[!plain$strict]))
})

test_that("every table row reads back exactly", {
  skip_on_cran()
  skip_without_readback()
  expect_rows_read_back(latex_table())
})

test_that("lines of real text read back exactly, the right-to-left scripts aside", {
  skip_on_cran()
  skip_without_readback()
  dir <- tempfile("readback-corpus-")
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  for (path in corpus_files(test_path("fixtures", "corpus"))) {
    lines <- corpus_lines(path)
    result <- readback_lines(lines, file.path(dir, basename(path)))
    expect_identical(sum(is.na(result$got)), 0L, label = basename(path))
    # Hebrew and Arabic come out of the PDF in visual order.
    if (basename(path) %in% c("arabic.txt", "hebrew.txt")) next
    failed <- result[!result$strict, ]
    expect(mean(result$strict) >= 0.995,
           sprintf("%s: %d of %d lines do not read back exactly:\n%s", basename(path), nrow(failed),
                   nrow(result), paste(sprintf("  %s\n  got: %s", failed$line, failed$got), collapse = "\n")))
  }
})
