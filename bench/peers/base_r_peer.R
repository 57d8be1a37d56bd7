# Base R: tools::encoded_text_to_latex() over readLines(), written back.
#   Rscript base_r_peer.R INPUT OUTPUT WARMUP
# Runs WARMUP untimed conversions, then one timed (reading and writing
# included, R's start-up excluded), and prints "seconds <elapsed>".
args <- commandArgs(trailingOnly = TRUE)
convert <- function() {
  x <- readLines(args[1], encoding = "UTF-8")
  writeLines(tools::encoded_text_to_latex(x, "UTF-8"), args[2], useBytes = TRUE)
}
for (i in seq_len(if (length(args) >= 3) as.integer(args[3]) else 0L)) convert()
t0 <- as.numeric(Sys.time())
convert()
cat(sprintf("seconds %.9f\n", as.numeric(Sys.time()) - t0))
