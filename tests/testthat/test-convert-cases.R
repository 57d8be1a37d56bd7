# The cases that matter for whole-text conversion, run through both doors
# (to_latex() and inkmorph_file()), which must agree with each other and
# with the character-by-character reference built from inkmorph().

conversion_cases <- data.frame(
  what = c(
    "empty input", "trailing space kept before a letter", "trailing space kept before a line end",
    "trailing space kept at the end", "two mapped characters in a row", "digits and percent",
    "a backslash and a command pass through", "rows whose text is the character itself",
    "e acute", "sharp s", "CJK ideograph", "bold mathematical A", "emoji without a row",
    "tab", "CRLF line ends", "byte-order mark is not special", "text mixing all of these"
  ),
  input = c(
    "", "<a", "<\n", "<", "<>", "50% of 100%",
    "\\emph{x} \\alpha", "(e, f, i, o) E O",
    "\u00e9", "\u00df", "\u4e2d", "\U0001D400", "\U0001F600",
    "a\tb", "one\r\ntwo\r\n", "\ufeffx", "x < 5\u00e9\u4e2d\t\\#\r\n\U0001D400%"
  ),
  expected = c(
    "", "\\textless a", "\\textless \n", "\\textless ", "\\textless \\textgreater ",
    "50\\% of 100\\%", "\\emph\\{x\\} \\alpha", "(e, f, i, o) E O",
    "\\'e", "\\ss{}", "\u4e2d", "\\mathbf{A}", "\U0001F600",
    "a\tb", "one\r\ntwo\r\n", "\ufeffx", "x \\textless  5\\'e\u4e2d\t\\\\#\r\n\\mathbf{A}\\%"
  ),
  stringsAsFactors = FALSE
)

test_that("both doors write the expected bytes for every case", {
  local_utf8_ctype()
  for (i in seq_len(nrow(conversion_cases))) {
    case <- conversion_cases[i, ]
    expected <- reference_latex(case$input)
    expect_identical(expected, case$expected, label = paste("reference:", case$what))
    expect_identical(to_latex(case$input, from = "table"), expected, label = paste("to_latex:", case$what))
    expect_identical(convert_via_file(case$input, from = "table"), utf8_bytes(expected),
                     label = paste("inkmorph_file:", case$what))
  }
})

test_that("U+0000 is copied as a byte", {
  input <- as.raw(c(0x3C, 0x00, 0x61, 0x00))
  expect_identical(
    convert_via_file(input, from = "table"),
    c(charToRaw("\\textless "), as.raw(c(0x00, 0x61, 0x00)))
  )
})

test_that("a character split by a block boundary converts whole", {
  local_utf8_ctype()
  # The file door reads 1 MiB blocks: put each multibyte form across the
  # boundary, and convert enough to fill the output buffer several times.
  for (ch in c("\u00e9", "\u4e2d", "\U0001D400", "\U0001F600")) {
    size <- length(utf8_bytes(ch))
    for (before in (2^20 - size + 1):(2^20 - 1)) {
      text <- paste0(strrep("x", before), ch, "<")
      expected <- paste0(strrep("x", before), reference_latex(paste0(ch, "<")))
      expect_identical(convert_via_file(text, from = "table"), utf8_bytes(expected))
    }
  }
  many <- strrep("<", 300000)
  expected <- strrep("\\textless ", 300000)
  expect_identical(convert_via_file(many, from = "table"), charToRaw(expected))
  expect_identical(to_latex(many, from = "table"), expected)
})

test_that("the multilingual fixture converts byte for byte", {
  local_utf8_ctype()
  fixture <- test_path("fixtures", "multilingual.txt")
  text <- rawToChar(read_bytes(fixture))
  Encoding(text) <- "UTF-8"
  expected <- utf8_bytes(reference_latex(text))
  output <- withr::local_tempfile(fileext = ".tex")
  expect_identical(inkmorph_file(fixture, output, from = "table"), output)
  expect_identical(read_bytes(output), expected)
  expect_identical(utf8_bytes(to_latex(text, from = "table")), expected)
})

test_that("the bundled sample converts as the reference says", {
  local_utf8_ctype()
  sample <- system.file("examples", "sample.txt", package = "inkmorph")
  expect_true(nzchar(sample))
  text <- rawToChar(read_bytes(sample))
  Encoding(text) <- "UTF-8"
  output <- withr::local_tempfile(fileext = ".tex")
  inkmorph_file(sample, output, from = "table")
  expect_identical(read_bytes(output), utf8_bytes(reference_latex(text)))
})
