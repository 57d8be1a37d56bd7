# unmapped(): the characters above U+007F without a row, counted once per
# distinct character with their first position, from strings or a file.

# The summary built independently of the scanner: the text split into
# characters, each one kept when inkmorph() hands it back unchanged (no
# row). Positions come from the characters' byte lengths and line feeds.
reference_unmapped <- function(text) {
  codes <- utf8ToInt(enc2utf8(text))
  chars <- intToUtf8(codes, multiple = TRUE)
  bytes <- cumsum(c(1, nchar(chars, type = "bytes")))[seq_along(chars)]
  lines <- cumsum(c(1, chars == "\n"))[seq_along(chars)]
  keep <- codes > 127L & vapply(chars, function(ch) identical(enc2utf8(inkmorph(ch)), ch), NA)
  first <- !duplicated(codes) & keep
  data.frame(
    char = chars[first],
    code = codes[first],
    count = as.numeric(table(factor(codes[keep], levels = codes[first]))),
    byte = as.numeric(bytes[first]),
    line = as.numeric(lines[first]),
    stringsAsFactors = FALSE
  )
}

extra_text <- "CJK \u4e2d\u6587\u4e2d, emoji \U0001F600\U0001F600, Ethiopic \u1200, ok \u00e9\n"

test_that("no unmapped character gives a zero-row data frame with the columns", {
  local_utf8_ctype()
  string_cols <- list(char = character(), code = integer(), count = numeric(),
                      element = integer(), position = integer(), status = character())
  file_cols <- list(char = character(), code = integer(), count = numeric(),
                    byte = numeric(), line = numeric(), status = character())
  for (x in list(character(), NA_character_, c("", "plain ASCII\n"), "caf\u00e9 \u2264 \u03b1")) {
    expect_identical(unmapped(x), as.data.frame(string_cols, stringsAsFactors = FALSE))
  }
  for (text in c("", "caf\u00e9 \u2264 \u03b1\n")) {
    expect_identical(unmapped(file = local_bytes_file(text)),
                     as.data.frame(file_cols, stringsAsFactors = FALSE))
  }
})

test_that("counts and first positions run across elements; NA elements are skipped", {
  local_utf8_ctype()
  x <- c("caf\u00e9 \u4e2d", NA, "\U0001F600 \u4e2d\u6587", "", "x\u6587\U0001F600")
  got <- unmapped(x)
  expect_identical(got, data.frame(
    char = c("\u4e2d", "\U0001F600", "\u6587"),
    code = c(0x4e2dL, 0x1F600L, 0x6587L),
    count = c(2, 2, 2),
    element = c(1L, 3L, 3L),
    position = c(6L, 1L, 4L),
    status = "unmapped",
    stringsAsFactors = FALSE
  ))
  expect_identical(Encoding(got$char), rep("UTF-8", 3))
  expect_silent(unmapped(x))
})

test_that("the file door gives byte and line; the string door the same characters", {
  local_utf8_ctype()
  text <- "a\u00e9\n\u4e2d x \u4e2d\n\U0001F600"
  expect_identical(unmapped(file = local_bytes_file(text)), data.frame(
    char = c("\u4e2d", "\U0001F600"), code = c(0x4e2dL, 0x1F600L), count = c(2, 1),
    byte = c(5, 15), line = c(2, 3), status = "unmapped", stringsAsFactors = FALSE
  ))
  expect_identical(unmapped(text)$position, c(4L, 10L))
})

test_that("both doors agree with a reference on a multilingual text", {
  local_utf8_ctype()
  fixture <- test_path("fixtures", "multilingual.txt")
  text <- paste0(rawToChar(read_bytes(fixture)), extra_text)
  Encoding(text) <- "UTF-8"
  expected <- reference_unmapped(text)
  expect_gt(nrow(expected), 5)

  # The reference knows the table alone.
  from_file <- unmapped(file = local_bytes_file(text), from = "table")
  expect_identical(from_file[names(expected)], expected)
  expect_true(all(from_file$status == "unmapped"))

  # One element per line: element and line agree, and so do the counts.
  lines <- strsplit(text, "\n", fixed = TRUE)[[1]]
  from_strings <- unmapped(lines, from = "table")
  expect_identical(from_strings[c("char", "code", "count")], expected[c("char", "code", "count")])
  expect_identical(as.numeric(from_strings$element), expected$line)
})

test_that("characters split by the file's block boundary are read whole", {
  local_utf8_ctype()
  block <- 2^20  # the scan's block size
  padding <- function(n) rep_len(charToRaw(paste0(strrep("a", 63), "\n")), n)
  cases <- list(
    list(char = "\u4e2d", before = 1),        # 1 | 2 bytes
    list(char = "\u4e2d", before = 2),        # 2 | 1
    list(char = "\U0001F600", before = 1),    # 1 | 3
    list(char = "\U0001F600", before = 3)     # 3 | 1
  )
  for (case in cases) {
    start <- block - case$before
    bytes <- c(padding(start), utf8_bytes(case$char), charToRaw(" \u6587"))
    got <- unmapped(file = local_bytes_file(bytes))
    expect_identical(got$char, c(case$char, "\u6587"))
    expect_identical(got$byte[1], start + 1)
    expect_identical(got$line[1], sum(padding(start) == charToRaw("\n")) + 1)
  }
  # A faulty sequence split by the boundary is found at its first byte.
  bytes <- c(padding(block - 1), as.raw(c(0xe4, 0xb8, 0x41)))
  path <- local_bytes_file(bytes)
  expect_error(
    unmapped(file = path),
    sprintf("invalid UTF-8 in '%s' at byte %d (line %d): incomplete sequence 0xE4 0xB8 followed by 0x41",
            path, block, (block - 1) %/% 64 + 1),
    fixed = TRUE, class = "inkmorph_error_encoding"
  )
})

test_that("bad arguments, missing files and invalid UTF-8 are classed errors", {
  bad_calls <- list(
    function() unmapped(),
    function() unmapped("a", file = "b"),
    function() unmapped(1L),
    function() unmapped(NULL),
    function() unmapped(file = NA_character_),
    function() unmapped(file = c("a", "b"))
  )
  for (call in bad_calls) expect_error(call(), class = "inkmorph_error_argument")

  missing <- file.path(tempdir(), "no-such-file.txt")
  expect_error(unmapped(file = missing),
               sprintf("File error: cannot open '%s': No such file or directory", missing),
               fixed = TRUE, class = "inkmorph_error_file")

  path <- local_bytes_file(as.raw(c(0x61, 0x0a, 0x62, 0xe4, 0xb8)))
  expect_error(unmapped(file = path),
               sprintf("invalid UTF-8 in '%s' at byte 4 (line 2): incomplete sequence 0xE4 0xB8 at end of input",
                       path),
               fixed = TRUE, class = "inkmorph_error_encoding")
  bad <- rawToChar(as.raw(c(0x78, 0xed, 0xa0, 0x80)))
  Encoding(bad) <- "UTF-8"
  expect_error(unmapped(c("\u4e2d", NA, bad)),
               "invalid UTF-8 in element 3 of `x` at byte 2: surrogate U+D800 (0xED 0xA0 0x80)",
               fixed = TRUE, class = "inkmorph_error_encoding")
})
