# The byte and line that every door reports for an error, against a count
# made here from the bytes: a fault at byte b (1-based) is on line 1 + the
# line feeds before it. The faults sit around the seams where the doors cut
# their input (the blocks and chunks of 2^18 bytes), with line feeds placed
# at and just before each seam, so that whatever is carried or held over
# from one block to the next is counted.

error_line_seams <- c(2^18, 2^19)

# The faulty sequences, by kind and width: a character without a text
# (under fallback "error"), and a sequence cut short by an ASCII byte,
# which is invalid at its first byte.
error_line_faults <- list(
  unmapped = list(`2` = as.raw(c(0xd5, 0xa0)), `3` = as.raw(c(0xea, 0x93, 0x90)),
                  `4` = as.raw(c(0xf0, 0x9f, 0x98, 0x80))),
  encoding = list(`2` = as.raw(c(0xc3, 0x28)), `3` = as.raw(c(0xe2, 0x82, 0x28)),
                  `4` = as.raw(c(0xf0, 0x9f, 0x98, 0x28)))
)

# Where a line feed sits relative to a seam (NA: none within 16 bytes).
error_line_feeds <- c(none = NA, `seam-1` = -1, `seam-2` = -2, `seam-3` = -3, `seam-4` = -4,
                      seam = 0, `seam+2` = 2)

# Lines of 61 bytes, with no line feed within 16 bytes of a seam: over a
# megabyte, so that strings too are cut into chunks by threads.
error_line_base <- local({
  base <- NULL
  function() {
    if (is.null(base)) {
      line <- c(charToRaw("Lorem ipsum dolor sit amet, consectetur adipiscing elit sed d"), as.raw(0x0a))
      bytes <- rep(line, ceiling((2^20 + 2^16) / length(line)))
      for (seam in error_line_seams) {
        near <- seam + (-16):16
        bytes[near][bytes[near] == as.raw(0x0a)] <- charToRaw("x")
      }
      base <<- bytes
    }
    base
  }
})

# Every case: a seam, a fault at seam + offset (0-based start), a line
# feed placement, a kind and width; the cases whose fault would cover the
# line feed are left out.
error_line_cases <- function(offsets = -8:8, feeds = names(error_line_feeds), widths = 2:4) {
  cases <- expand.grid(seam = error_line_seams, offset = offsets, feed = feeds, width = widths,
                       kind = names(error_line_faults), stringsAsFactors = FALSE)
  feed_at <- error_line_feeds[cases$feed]
  covered <- !is.na(feed_at) & feed_at >= cases$offset & feed_at < cases$offset + cases$width
  cases[!covered, , drop = FALSE]
}

# The bytes of one case, with the byte and line of its fault.
error_line_input <- function(case) {
  bytes <- error_line_base()
  feed <- error_line_feeds[[case$feed]]
  if (!is.na(feed)) bytes[case$seam + feed + 1] <- as.raw(0x0a)
  fault <- error_line_faults[[case$kind]][[as.character(case$width)]]
  start <- case$seam + case$offset + 1
  bytes[start - 1 + seq_along(fault)] <- fault
  list(bytes = bytes, byte = start, line = sum(bytes[seq_len(start - 1)] == as.raw(0x0a)) + 1)
}

# The byte and line that one door reports for the input of a case: "file 0"
# and "file 3" convert a file in the calling thread and with three worker
# threads, "string 0" and "string 3" the same bytes as one string,
# "unmapped" lists the file's characters without a text (the faulty one,
# or the encoding error).
error_line_doors <- c("file 0", "file 3", "string 0", "string 3", "unmapped")

error_line_reported <- function(door, input, path, kind) {
  threads <- if (grepl(" 3$", door)) 3L else 0L
  withr::local_options(inkmorph.threads = threads)
  class <- paste0("inkmorph_error_", kind)
  caught <- tryCatch(
    switch(sub(" .*", "", door),
      file = inkmorph_file(path, tempfile(), fallback = "error"),
      string = {
        text <- rawToChar(input$bytes)
        Encoding(text) <- "UTF-8"
        to_latex(text, fallback = "error")
      },
      unmapped = {
        found <- unmapped(file = path)
        return(c(byte = found$byte[1], line = found$line[1]))
      }
    ),
    error = function(e) e
  )
  if (!inherits(caught, class)) return(c(byte = NA, line = NA))
  c(byte = caught$byte, line = caught$line)
}

# One row per case and door: what was reported, and what is right.
error_line_table <- function(cases = error_line_cases(), doors = error_line_doors) {
  path <- tempfile()
  on.exit(unlink(path))
  rows <- lapply(seq_len(nrow(cases)), function(i) {
    case <- cases[i, ]
    input <- error_line_input(case)
    writeBin(input$bytes, path)
    got <- vapply(doors, function(door) error_line_reported(door, input, path, case$kind), c(byte = 0, line = 0))
    data.frame(case[rep(1, length(doors)), ], door = doors, byte = input$byte, line = input$line,
               reported_byte = got["byte", ], reported_line = got["line", ], row.names = NULL)
  })
  do.call(rbind, rows)
}
