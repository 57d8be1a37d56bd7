# to_latex() on the same text as a character vector of lines (read before
# the clock starts): best of REPS conversions.
#   Rscript to_latex_peer.R INPUT REPS  -> "seconds <best>"
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(inkmorph))
x <- readLines(args[1], encoding = "UTF-8")
best <- Inf
for (i in seq_len(as.integer(args[2]))) {
  t0 <- proc.time()[["elapsed"]]
  y <- to_latex(x)
  best <- min(best, proc.time()[["elapsed"]] - t0)
  rm(y)
}
cat(sprintf("seconds %.6f\n", best))
