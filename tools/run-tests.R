# Runs the package's whole test suite against the copy of inkmorph installed
# in a given library. The process ends with a non-zero status when a test
# fails or errors, so the calling script can tell.
#
# Usage: Rscript tools/run-tests.R LIBRARY TESTS_DIR
args <- commandArgs(trailingOnly = TRUE)
stopifnot(length(args) == 2)
.libPaths(c(args[[1]], .libPaths()))
testthat::test_dir(
  args[[2]],
  package = "inkmorph",
  load_package = "installed",
  reporter = testthat::SummaryReporter$new(show_praise = FALSE),
  stop_on_failure = TRUE
)
