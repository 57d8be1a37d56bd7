# The `math` option: math-mode texts as they stand, or each run of
# consecutive math-mode characters wrapped once. "|" is a math-mode row
# ("\vert "); "<" is a text-mode one.

math_cases <- data.frame(
  input = c("a|b", "a||b|c", "|", "||<|", "| |", "x|\n|"),
  ensuremath = c(
    "a\\ensuremath{\\vert }b", "a\\ensuremath{\\vert \\vert }b\\ensuremath{\\vert }c",
    "\\ensuremath{\\vert }", "\\ensuremath{\\vert \\vert }\\textless \\ensuremath{\\vert }",
    "\\ensuremath{\\vert } \\ensuremath{\\vert }", "x\\ensuremath{\\vert }\n\\ensuremath{\\vert }"
  ),
  stringsAsFactors = FALSE
)

test_that("runs of math-mode characters are wrapped once, in both doors", {
  for (i in seq_len(nrow(math_cases))) {
    case <- math_cases[i, ]
    dollar <- gsub("\\ensuremath{", "$", gsub("}", "$", case$ensuremath, fixed = TRUE), fixed = TRUE)
    # The cases hold no "}" of their own, so the mapping above is exact.
    expect_identical(to_latex_table(case$input, math = "ensuremath"), case$ensuremath)
    expect_identical(to_latex_table(case$input, math = "dollar"), dollar)
    expect_identical(convert_via_file_table(case$input, math = "ensuremath"), charToRaw(case$ensuremath))
    expect_identical(convert_via_file_table(case$input, math = "dollar"), charToRaw(dollar))
    expect_identical(to_latex_table(case$input), to_latex_table(case$input, math = "bare"))
  }
})

test_that("a run that spans blocks or fills the output is wrapped once", {
  text <- paste0(strrep("x", 2^20 - 1), "||y")
  expected <- paste0(strrep("x", 2^20 - 1), "\\ensuremath{\\vert \\vert }y")
  expect_identical(convert_via_file_table(text, math = "ensuremath"), charToRaw(expected))
  long <- strrep("|", 300000)
  expected <- paste0("$", strrep("\\vert ", 300000), "$")
  expect_identical(convert_via_file_table(long, math = "dollar"), charToRaw(expected))
  expect_identical(to_latex_table(long, math = "dollar"), expected)
})

test_that("wrapping only adds delimiters around what bare writes", {
  local_utf8_ctype()
  text <- rawToChar(read_bytes(test_path("fixtures", "multilingual.txt")))
  Encoding(text) <- "UTF-8"
  bare <- to_latex_table(text)
  dollar <- to_latex_table(text, math = "dollar")
  ensure <- to_latex_table(text, math = "ensuremath")
  # No text contains "$" and the input's own "$" becomes "\textdollar ".
  expect_identical(gsub("$", "", dollar, fixed = TRUE), bare)
  runs <- lengths(regmatches(dollar, gregexpr("$", dollar, fixed = TRUE))) %/% 2L
  expect_identical(lengths(regmatches(ensure, gregexpr("\\ensuremath{", ensure, fixed = TRUE))), runs)
  expect_gte(runs, 1)  # "|" at least
  fixture <- test_path("fixtures", "multilingual.txt")
  for (style in c("ensuremath", "dollar")) {
    out <- withr::local_tempfile()
    inkmorph_file(fixture, out, from = "table", math = style)
    expect_identical(read_bytes(out), utf8_bytes(to_latex_table(text, math = style)))
  }
})
