# latex_table(): the whole table as a data frame, in table order, recorded
# in fixtures/latex-table.tsv and agreeing with inkmorph() and to_latex_table()
# on every code point.

test_that("latex_table() has every row, in ascending code order, with its columns", {
  tab <- latex_table()
  expect_identical(names(tab), c("code", "char", "latex", "block", "mode"))
  expect_type(tab$code, "integer")
  expect_type(tab$char, "character")
  expect_true(all(diff(tab$code) > 0))
  expect_identical(utf8ToInt(paste(tab$char, collapse = "")), tab$code)
  expect_true(all(Encoding(tab$char[tab$code > 127]) == "UTF-8"))
  expect_true(all(nzchar(tab$latex)))
  expect_true(all(tab$mode %in% c("text", "math")))
  blocks <- rle(tab$block)$values
  expect_identical(blocks, unique(blocks), label = "blocks whose rows are not together")
})

# The one record of the table's contents: every row's key, block, mode and
# text. A change to the table shows here as the rows it adds, drops or
# alters; after reviewing it, rewrite the fixture with tools/regenerate.sh.
test_that("latex_table() is the table recorded in fixtures/latex-table.tsv", {
  recorded <- readLines(test_path("fixtures", "latex-table.tsv"), encoding = "UTF-8")
  expect_identical(latex_table_lines(), recorded)
})

test_that("latex_table() agrees with inkmorph() on every row", {
  local_utf8_ctype()
  tab <- latex_table()
  converted <- vapply(tab$char, inkmorph, "", USE.NAMES = FALSE)
  differ <- which(converted != tab$latex)
  expect_identical(sprintf("U+%04X", tab$code[differ]), character())
})

test_that("to_latex_table() gives exactly the table's keys their text and keeps every other character", {
  codes <- setdiff(seq_len(0x10FFFF), 0xD800:0xDFFF)
  chars <- intToUtf8(codes, multiple = TRUE)
  tab <- latex_table()
  expected <- chars
  expected[match(tab$code, codes)] <- tab$latex
  got <- to_latex_table(chars)
  differ <- which(got != expected)
  expect_identical(sprintf("U+%04X", codes[differ]), character())
})

test_that("latex_table() marks math-mode texts as math", {
  tab <- latex_table()
  mode_of <- function(code) tab$mode[tab$code == code]
  expect_identical(mode_of(0x007C), "math")  # \vert
  expect_identical(mode_of(0x0024), "text")  # \textdollar
  expect_identical(mode_of(0x2264), "math")  # \leq
  expect_identical(mode_of(0x2013), "text")  # \textendash
})
