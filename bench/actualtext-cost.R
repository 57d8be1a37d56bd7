# What the /ActualText spans cost: one 10,000-line document of real text
# (the lines of the test corpus, tests/testthat/fixtures/corpus, repeated
# in turn), converted with the defaults, compiled with pdflatex with the
# spans (the default) and without them (\usepackage[noactualtext]{inkmorph}),
# the two alternating in the same run. Prints the median wall time of each
# and the PDF's size. Run from the package root with the package installed:
#
#   R_LIBS=/tmp/lib Rscript bench/actualtext-cost.R [--lines 10000] [--rounds 3] [--corpus DIR]
args <- commandArgs(trailingOnly = TRUE)
option <- function(name, default) if (name %in% args) args[which(args == name) + 1L] else default
n <- as.integer(option("--lines", "10000"))
rounds <- as.integer(option("--rounds", "3"))
corpus <- option("--corpus", file.path("tests", "testthat", "fixtures", "corpus"))
library(inkmorph)
lines <- unlist(lapply(list.files(corpus, "\\.txt$", full.names = TRUE), function(path) {
  x <- readLines(path, encoding = "UTF-8", warn = FALSE)
  x[nzchar(x)]
}))
lines <- rep_len(lines, n)
body <- paste0(to_latex(lines), "\\par")
preamble <- latex_requirements(lines)
spans <- sum(lengths(regmatches(body, gregexpr("\\inkmorphchar{", body, fixed = TRUE))))
dir <- tempfile("actualtext-cost-")
dir.create(dir)
file.copy(c(latex_support_path(), file.path(dirname(latex_support_path()), "inkmorph-pu.def")), dir)
document <- function(option) {
  c("\\documentclass{article}", if (option) "\\PassOptionsToPackage{noactualtext}{inkmorph}", preamble,
    "\\begin{document}", body, "\\end{document}")
}
variants <- c(spans = FALSE, "no spans" = TRUE)
for (name in names(variants)) {
  writeLines(document(variants[[name]]), file.path(dir, paste0(gsub(" ", "-", name), ".tex")), useBytes = TRUE)
}
times <- matrix(NA_real_, rounds, length(variants), dimnames = list(NULL, names(variants)))
sizes <- setNames(numeric(length(variants)), names(variants))
old <- setwd(dir)
for (round in seq_len(rounds)) {
  for (name in names(variants)) {
    file <- paste0(gsub(" ", "-", name), ".tex")
    started <- Sys.time()
    status <- system2("pdflatex", c("-interaction=nonstopmode", "-halt-on-error", file),
                      stdout = FALSE, stderr = FALSE)
    times[round, name] <- as.numeric(difftime(Sys.time(), started, units = "secs"))
    if (status != 0L) stop("pdflatex failed on ", file)
    sizes[[name]] <- file.size(sub("\\.tex$", ".pdf", file))
  }
}
setwd(old)
unlink(dir, recursive = TRUE)
cat(sprintf("%d lines, %d spans, %d rounds (median wall time of one pdflatex run)\n", n, spans, rounds))
for (name in names(variants)) {
  cat(sprintf("%-9s %6.2f s  %8.0f KiB\n", name, stats::median(times[, name]), sizes[[name]] / 1024))
}
cat(sprintf("spans cost: %+.0f %% time, %+.0f %% size\n",
            100 * (stats::median(times[, "spans"]) / stats::median(times[, "no spans"]) - 1),
            100 * (sizes[["spans"]] / sizes[["no spans"]] - 1)))
