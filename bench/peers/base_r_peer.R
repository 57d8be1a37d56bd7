# Base R: tools::encoded_text_to_latex() over readLines(), written back.
#   Rscript base_r_peer.R INPUT OUTPUT  -> prints "seconds <elapsed>"
args <- commandArgs(trailingOnly = TRUE)
t0 <- proc.time()[["elapsed"]]
x <- readLines(args[1], encoding = "UTF-8")
y <- tools::encoded_text_to_latex(x, "UTF-8")
writeLines(y, args[2], useBytes = TRUE)
cat(sprintf("seconds %.6f\n", proc.time()[["elapsed"]] - t0))
