# inkmorph, timed inside R with start-up (R and the package load) excluded.
#   Rscript inkmorph_peer.R file   INPUT OUTPUT WARMUP [ARGS]
#   Rscript inkmorph_peer.R string INPUT OUTPUT WARMUP
#   Rscript inkmorph_peer.R rawtochar INPUT OUTPUT WARMUP
# file:   inkmorph_file(INPUT, OUTPUT, ARGS), ARGS being R code for extra
#         arguments such as 'math = "dollar"' (default none);
# string: to_latex() on INPUT read as one UTF-8 string before the clock
#         starts; the result is written to OUTPUT after the clock stops.
# rawtochar: R's own cost of making the string that to_latex() returns:
#         rawToChar() on the bytes of that result, made before the clock
#         starts. Any function that returns the converted text as one R
#         string pays at least this (R hashes, scans and copies it).
# Runs WARMUP untimed conversions, then one timed, and prints
# "seconds <elapsed of the timed one>".
args <- commandArgs(trailingOnly = TRUE)
mode <- args[1]
input <- args[2]
output <- args[3]
warmup <- as.integer(args[4])
suppressPackageStartupMessages(library(inkmorph))
now <- function() as.numeric(Sys.time())
if (mode == "file") {
  extra <- if (length(args) >= 5 && nzchar(args[5])) args[5] else ""
  call <- str2lang(sprintf("inkmorph_file(input, output%s)", if (nzchar(extra)) paste(",", extra) else ""))
  for (i in seq_len(warmup)) eval(call)
  t0 <- now()
  eval(call)
  seconds <- now() - t0
} else if (mode == "string" || mode == "rawtochar") {
  x <- readChar(input, file.size(input), useBytes = TRUE)
  Encoding(x) <- "UTF-8"
  convert <- if (mode == "string") {
    function() to_latex(x)
  } else {
    bytes <- charToRaw(to_latex(x))
    function() rawToChar(bytes)
  }
  for (i in seq_len(warmup)) y <- convert()
  # The warm-up's result is collected, so that the timed call makes its
  # string anew instead of finding the same one in R's string cache.
  rm(list = intersect("y", ls()))
  invisible(gc())
  t0 <- now()
  y <- convert()
  seconds <- now() - t0
  writeChar(y, output, eos = NULL, useBytes = TRUE)
} else {
  stop("mode must be file, string or rawtochar")
}
cat(sprintf("seconds %.9f\n", seconds))
