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

test_that("the documentation states the table's row count, and tools/row-counts.R keeps it so", {
  root <- normalizePath(test_path("..", ".."), mustWork = FALSE)
  tool <- file.path(root, "tools", "row-counts.R")
  skip_if_not(file.exists(tool), "source tree not available")
  files <- c("README.md", "CONTRIBUTING.md", "R/inkmorph-package.R", "man/inkmorph-package.Rd",
             "R/inkmorph.R", "man/inkmorph.Rd")
  run <- function(dir, ...) {
    withr::local_dir(dir)
    withr::local_envvar(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
    out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"), c(shQuote(tool), ...),
                                    stdout = TRUE, stderr = TRUE))
    list(status = attr(out, "status") %||% 0L, output = out)
  }
  `%||%` <- function(x, y) if (is.null(x)) y else x
  checked <- run(root, "--check")
  expect_identical(checked$status, 0L, info = paste(checked$output, collapse = "\n"))

  # A copy whose README states another count: the check names it, the
  # rewrite mends it and touches nothing else.
  copy <- withr::local_tempdir()
  dir.create(file.path(copy, "R"))
  dir.create(file.path(copy, "man"))
  file.copy(file.path(root, files), file.path(copy, files))
  readme <- readLines(file.path(copy, "README.md"), encoding = "UTF-8")
  n <- nrow(latex_table())
  writeLines(sub(sprintf("all %d rows", n), "all 17 rows", readme, fixed = TRUE),
             file.path(copy, "README.md"), useBytes = TRUE)
  stale <- run(copy, "--check")
  expect_identical(stale$status, 1L)
  expect_match(stale$output, "README.md:[0-9]+ states 17 rows", all = FALSE)
  expect_identical(run(copy)$status, 0L)
  expect_identical(readLines(file.path(copy, "README.md"), encoding = "UTF-8"), readme)
  expect_identical(run(copy, "--check")$status, 0L)
})
