# Runs one test file of the suite (with the helpers beside it) against the
# installed package, prints testthat's totals as one line, and exits
# non-zero when an expectation failed or a test errored.
#
# Usage: Rscript tools/run-test-file.R TEST_FILE
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 1)
results <- testthat::test_file(
  args[[1]],
  package = "inkmorph",
  load_package = "installed",
  reporter = testthat::SummaryReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE
)
totals <- as.data.frame(results)
failed <- sum(totals$failed) + sum(totals$error)
cat(sprintf("%s: %d passed, %d failed, %d skipped\n", basename(args[[1]]),
            sum(totals$passed), failed, sum(totals$skipped)))
quit(status = if (failed > 0) 1 else 0)
