# Runs test files of the suite (with the helpers beside them) against the
# installed package, one after the other in this one R process, prints
# testthat's totals of each as one line, and exits non-zero when an
# expectation failed or a test errored in any of them.
#
# Usage: Rscript tools/run-test-file.R TEST_FILE...
#        Rscript tools/run-test-file.R --queue DIR
# With --queue, the files are taken one at a time from DIR, a directory of
# entries ending in ".R", each holding the path of one test file, taken in
# the order of their names: each is claimed by renaming it, so that several
# R processes can share one queue and none runs a file twice. A process
# that is slow to start (under valgrind) then pays that once for many files.

# Every test of the files, the pdfLaTeX sweeps that skip on CRAN included,
# unless NOT_CRAN says otherwise (NOT_CRAN=false runs them as CRAN would).
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) >= 1)

run_one <- function(path) {
  started <- proc.time()[["elapsed"]]
  results <- testthat::test_file(
    path,
    package = "inkmorph",
    load_package = "installed",
    reporter = testthat::SummaryReporter$new(show_praise = FALSE),
    stop_on_failure = FALSE
  )
  totals <- as.data.frame(results)
  failed <- sum(totals$failed) + sum(totals$error)
  cat(sprintf("%s: %d passed, %d failed, %d skipped (%.0f s)\n", basename(path),
              sum(totals$passed), failed, sum(totals$skipped),
              proc.time()[["elapsed"]] - started))
  failed
}

# The next file of the queue, or NULL when it is empty.
claim <- function(queue) {
  for (entry in sort(list.files(queue, pattern = "\\.R$"))) {
    mine <- file.path(queue, paste0(entry, ".", Sys.getpid()))
    if (suppressWarnings(file.rename(file.path(queue, entry), mine))) {
      return(readLines(mine, n = 1L))
    }
  }
  NULL
}

failed <- 0
if (identical(args[[1]], "--queue")) {
  stopifnot(length(args) == 2, dir.exists(args[[2]]))
  while (!is.null(path <- claim(args[[2]]))) failed <- failed + run_one(path)
} else {
  for (path in args) failed <- failed + run_one(path)
}
quit(status = if (failed > 0) 1 else 0)
