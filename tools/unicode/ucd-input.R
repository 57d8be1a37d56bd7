# What the generators of the Unicode tables share: their command-line
# options, the files of the Unicode Character Database they read, and the
# Unicode version its ReadMe.txt names. Sourced by tools/gen-*.R.

args <- commandArgs(trailingOnly = TRUE)
option <- function(name, default) {
  at <- match(name, args)
  if (is.na(at)) return(default)
  if (at == length(args)) stop("option ", name, " needs a value", call. = FALSE)
  args[[at + 1L]]
}
ucd_dir <- option("--ucd", "/usr/share/unicode")

input <- function(name) {
  path <- file.path(ucd_dir, name)
  if (!file.exists(path)) stop("cannot find ", path, call. = FALSE)
  readLines(path, encoding = "UTF-8", warn = FALSE)
}
hex <- function(x) strtoi(x, 16L)

unicode_version <- function() {
  readme <- input("ReadMe.txt")
  version_line <- grep("for Version [0-9.]+ of the Unicode Standard", readme, value = TRUE)
  if (length(version_line) == 0L) stop("ReadMe.txt names no Unicode version", call. = FALSE)
  sub(".*for Version ([0-9.]+) of the Unicode Standard.*", "\\1", version_line[[1L]])
}
