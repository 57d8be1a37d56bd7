# latex_table(): the whole table as a data frame, in table order, agreeing
# with inkmorph() on every row.

test_that("latex_table() has every row, in ascending code order, with its columns", {
  tab <- latex_table()
  expect_identical(names(tab), c("code", "char", "latex", "block", "mode"))
  expect_type(tab$code, "integer")
  expect_type(tab$char, "character")
  expect_identical(nrow(tab), 1908L)
  expect_true(all(diff(tab$code) > 0))
  expect_identical(utf8ToInt(paste(tab$char, collapse = "")), tab$code)
  expect_true(all(Encoding(tab$char[tab$code > 127]) == "UTF-8"))
  expect_true(all(nzchar(tab$latex)))
  expect_true(all(tab$mode %in% c("text", "math")))
  expect_identical(tab$code[c(1, 27, 1420, 1745, 1908)],
                   c(0x0020L, 0x00A0L, 0x2007L, 0x1D400L, 0x1D5CAL))
})

test_that("latex_table() has each block's rows, in block order", {
  expected <- c(
    "Basic Latin" = 26, "Latin-1 Supplement" = 96, "Latin Extended-A" = 123,
    "Latin Extended-B" = 51, "IPA Extensions" = 13, "Spacing Modifier Letters" = 5,
    "Combining Diacritical Marks" = 17, "Greek and Coptic" = 86, "Cyrillic" = 215,
    "Armenian" = 83, "Hebrew" = 83, "Arabic" = 76, "Thai" = 87, "Georgian" = 83,
    "Latin Extended Additional" = 142, "Greek Extended" = 233,
    "General Punctuation" = 37, "Currency Symbols" = 8,
    "Combining Diacritical Marks for Symbols" = 6, "Letterlike Symbols" = 22,
    "Arrows" = 23, "Mathematical Operators" = 86, "Miscellaneous Technical" = 10,
    "Control Pictures" = 2, "Geometric Shapes" = 6, "Miscellaneous Symbols" = 10,
    "Miscellaneous Mathematical Symbols-A" = 5, "Supplemental Arrows-A" = 7,
    "Supplemental Mathematical Operators" = 12, "Georgian Supplement" = 39,
    "Supplemental Punctuation" = 3, "CJK Symbols and Punctuation" = 2,
    "Private Use Area" = 1, "Alphabetic Presentation Forms" = 42,
    "Ancient Greek Numbers" = 4, "Mathematical Alphanumeric Symbols" = 164
  )
  blocks <- rle(latex_table()$block)
  expect_identical(blocks$values, names(expected))
  expect_identical(stats::setNames(blocks$lengths, blocks$values), stats::setNames(as.integer(expected), names(expected)))
})

test_that("latex_table() agrees with inkmorph() on every row", {
  local_utf8_ctype()
  tab <- latex_table()
  converted <- vapply(tab$char, inkmorph, "", USE.NAMES = FALSE)
  differ <- which(converted != tab$latex)
  expect_identical(sprintf("U+%04X", tab$code[differ]), character())
})

test_that("latex_table() marks math-mode texts as math", {
  tab <- latex_table()
  mode_of <- function(code) tab$mode[tab$code == code]
  expect_identical(mode_of(0x007C), "math")  # \vert
  expect_identical(mode_of(0x0024), "text")  # \textdollar
  expect_identical(mode_of(0x2264), "math")  # \leq
  expect_identical(mode_of(0x2013), "text")  # \textendash
})
