# Bytes that are not UTF-8: an error of class inkmorph_error_encoding that
# says where and what, in both doors; never a silent stop.

invalid_cases <- data.frame(
  bytes = c("61ff", "6162e282", "6162e28278", "eda080", "f4908080", "e08080", "c0af", "789f",
            "f08fbfbf", "f5808080"),
  byte = c(2, 3, 3, 1, 1, 1, 1, 2, 1, 1),
  fault = c(
    "invalid leading byte 0xFF",
    "incomplete sequence 0xE2 0x82 at end of input",
    "incomplete sequence 0xE2 0x82 followed by 0x78",
    "surrogate U+D800 (0xED 0xA0 0x80)",
    "code point above U+10FFFF (0xF4 0x90 0x80 0x80)",
    "overlong encoding 0xE0 0x80 0x80",
    "invalid leading byte 0xC0",
    "unexpected continuation byte 0x9F",
    "overlong encoding 0xF0 0x8F 0xBF 0xBF",
    "invalid leading byte 0xF5"
  ),
  stringsAsFactors = FALSE
)

hex_raw <- function(hex) as.raw(strtoi(substring(hex, seq(1, nchar(hex), 2), seq(2, nchar(hex), 2)), 16L))

test_that("each kind of fault is named with its position, in both doors", {
  for (i in seq_len(nrow(invalid_cases))) {
    case <- invalid_cases[i, ]
    bytes <- hex_raw(case$bytes)
    input <- local_bytes_file(c(charToRaw("ok\n"), bytes))
    expect_error(
      inkmorph_file(input, withr::local_tempfile()),
      sprintf("invalid UTF-8 in '%s' at byte %d (line 2): %s", input, case$byte + 3, case$fault),
      fixed = TRUE, class = "inkmorph_error_encoding"
    )
    text <- rawToChar(bytes)
    Encoding(text) <- "UTF-8"
    expect_error(
      to_latex(c("fine", text)),
      sprintf("invalid UTF-8 in element 2 of `x` at byte %d: %s", case$byte, case$fault),
      fixed = TRUE, class = "inkmorph_error_encoding"
    )
  }
})

test_that("the position is right far into a file and across blocks", {
  body <- strrep("line\n", 300000)  # 1.5 MB: the fault lies in the second block
  input <- local_bytes_file(c(charToRaw(body), as.raw(0x9F)))
  err <- expect_error(inkmorph_file(input, withr::local_tempfile()), class = "inkmorph_error")
  expect_s3_class(err, "inkmorph_error_encoding")
  expect_match(conditionMessage(err), "at byte 1500001 (line 300001): unexpected continuation byte 0x9F",
               fixed = TRUE)
  # A sequence cut short by the end of the file, after a block boundary.
  input <- local_bytes_file(c(charToRaw(strrep("x", 2^20 - 1)), as.raw(c(0xE4, 0xB8))))
  expect_error(inkmorph_file(input, withr::local_tempfile()),
               "at byte 1048576 (line 1): incomplete sequence 0xE4 0xB8 at end of input",
               fixed = TRUE, class = "inkmorph_error_encoding")
})

test_that("the line of a fault is right wherever it lies, from a file and from a pipe", {
  # Line feeds are counted only once a fault is found, by reading the file
  # again up to the block that holds it; a pipe cannot be read again and is
  # counted as it is read. Lines of mixed lengths, so that a line feed
  # count off by a block or a chunk shows.
  lines_of <- function(n) rep_len(c("a\n", "\u00e9t\u00e9\n", strrep("z", 70), "\n\n"), n)
  cases <- list(
    list(lines = 10, tail = "ok"),
    list(lines = 400000, tail = ""),          # about 2.6 MB: the third block
    list(lines = 700000, tail = "x\ny")       # about 4.6 MB: the fifth block
  )
  for (case in cases) {
    text <- paste0(paste(lines_of(case$lines), collapse = ""), case$tail)
    bytes <- c(charToRaw(enc2utf8(text)), as.raw(0xC3), charToRaw("("))
    line <- sum(bytes == as.raw(0x0A)) + 1
    message <- sprintf("at byte %d (line %d): incomplete sequence 0xC3 followed by 0x28",
                       length(bytes) - 1, line)
    input <- local_bytes_file(bytes)
    expect_error(inkmorph_file(input, withr::local_tempfile()), message, fixed = TRUE,
                 class = "inkmorph_error_encoding")
    if (.Platform$OS.type == "unix" && nzchar(Sys.which("mkfifo")) && case$lines > 10) {
      fifo <- withr::local_tempfile()
      system2("mkfifo", fifo)
      # The writer runs in the background; it ends when the reader has read all.
      system2("sh", c("-c", shQuote(sprintf("cat %s > %s", shQuote(input), shQuote(fifo)))), wait = FALSE)
      expect_error(inkmorph_file(fifo, withr::local_tempfile()), message, fixed = TRUE,
                   class = "inkmorph_error_encoding")
    }
  }
})

test_that("the decoder accepts exactly what R calls valid UTF-8", {
  # Random short byte strings, drawn mostly from bytes that make or break
  # multibyte forms, against validUTF8() as the reference.
  set.seed(20240601)
  pool <- as.raw(c(0x41, 0x3C, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                   0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF))
  texts <- vapply(seq_len(4000), function(i) {
    s <- rawToChar(sample(pool, sample(1:5, 1), replace = TRUE))
    Encoding(s) <- "UTF-8"
    s
  }, "")
  valid <- validUTF8(texts)
  accepted <- vapply(texts, function(s) !inherits(try(to_latex(s), silent = TRUE), "try-error"),
                     logical(1), USE.NAMES = FALSE)
  expect_identical(accepted, valid)
  expect_gt(sum(valid), 100)
  expect_gt(sum(!valid), 100)
})
