# Every door names the byte and line of an error as a count of the bytes
# themselves does, wherever the fault falls against the places where the
# input is cut into blocks and chunks.

test_that("errors around the seams of blocks and chunks name the right byte and line in every door", {
  # Where CRAN's time is short, the offsets that reach across a seam
  # and the line feeds that end a block; elsewhere every offset and every
  # placement.
  cases <- if (identical(Sys.getenv("NOT_CRAN"), "true")) {
    error_line_cases()
  } else {
    error_line_cases(offsets = c(-4, -2, -1, 0, 1, 3), feeds = c("none", "seam-1", "seam-3", "seam"))
  }
  table <- error_line_table(cases)
  wrong <- table[is.na(table$reported_line) | table$reported_byte != table$byte |
                   table$reported_line != table$line, ]
  expect_identical(nrow(wrong), 0L, label = paste(capture.output(print(utils::head(wrong, 20))), collapse = "\n"))
})

test_that("a fault after a block that ends in a line feed is on the line after it", {
  bytes <- charToRaw(strrep("abc\n", 100000))
  bytes <- c(bytes[1:300000], charToRaw("\U0001F600"), bytes[300001:length(bytes)])
  path <- local_bytes_file(bytes)
  for (threads in c(0L, 3L)) {
    withr::local_options(inkmorph.threads = threads)
    error <- expect_error(inkmorph_file(path, withr::local_tempfile(), fallback = "error"),
                          class = "inkmorph_error_unmapped")
    expect_identical(c(error$byte, error$line), c(300001, 75001))
    expect_match(conditionMessage(error), "at byte 300001 (line 75001)", fixed = TRUE)
  }
})
