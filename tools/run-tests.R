# Runs the test suite against the installed package and prints testthat's
# totals as one line: "N passed, N failed, N skipped". Exits non-zero when
# any expectation failed or a test errored. Run from the package root.

# The whole suite, the pdfLaTeX sweeps that skip on CRAN included, unless
# NOT_CRAN says otherwise (NOT_CRAN=false runs the suite as CRAN would).
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
results <- testthat::test_dir(
  "tests/testthat",
  package = "inkmorph",
  load_package = "installed",
  reporter = testthat::ProgressReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE
)
totals <- as.data.frame(results)
failed <- sum(totals$failed) + sum(totals$error)
cat(sprintf("%d passed, %d failed, %d skipped\n",
            sum(totals$passed), failed, sum(totals$skipped)))
quit(status = if (failed > 0) 1 else 0)
