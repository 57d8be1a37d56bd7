# Code points named by hexadecimal ranges such as "0531-0556" or "060C".
code_points <- function(...) {
  unlist(lapply(c(...), function(range) {
    ends <- strtoi(strsplit(range, "-", fixed = TRUE)[[1]], 16L)
    seq.int(ends[1], ends[length(ends)])
  }))
}

# Whether each code has a row: inkmorph() hands back something other than
# its argument.
has_row <- function(codes) {
  vapply(codes, function(code) {
    x <- intToUtf8(code)
    !identical(inkmorph(x), x)
  }, logical(1))
}
