# inkmorph_file(): best of REPS conversions of INPUT into OUTPUT.
#   Rscript inkmorph_file_peer.R INPUT OUTPUT REPS  -> "seconds <best>"
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(inkmorph))
best <- Inf
for (i in seq_len(as.integer(args[3]))) {
  t0 <- proc.time()[["elapsed"]]
  inkmorph_file(args[1], args[2])
  best <- min(best, proc.time()[["elapsed"]] - t0)
}
cat(sprintf("seconds %.6f\n", best))
