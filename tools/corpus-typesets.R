# The share of lines of the multilingual corpus (tests/testthat/fixtures/
# corpus, rebuilt by tools/make-test-corpus.sh) that typeset with pdfLaTeX,
# under three settings of to_latex(): the table's own rule with bare math
# and spaces (the defaults before plain-text input), the same with
# math = "ensuremath" and spaces = "keep", and today's defaults. Each line
# is converted alone and compiled under latex_requirements() of its file
# read with the setting's `from`, with \tracinglostchars=3.
#
#   R_LIBS=/tmp/lib Rscript tools/corpus-typesets.R [corpus-dir]
#
# Prints one line per file and setting, then the totals.
args <- commandArgs(trailingOnly = TRUE)
corpus <- if (length(args)) args[1] else file.path("tests", "testthat", "fixtures", "corpus")
ns <- asNamespace("inkmorph")
env <- new.env(parent = ns)
sys.source(file.path("tests", "testthat", "helper-compile-check.R"), envir = env)
sys.source(file.path("tests", "testthat", "helper-corpus.R"), envir = env)

settings <- list(
  "table, bare, bare" = list(from = "table", math = "bare", spaces = "bare"),
  "table, ensuremath, keep" = list(from = "table", math = "ensuremath", spaces = "keep"),
  "defaults" = list()
)
work <- tempfile("corpus-")
dir.create(work)
totals <- setNames(numeric(length(settings)), names(settings))
count <- 0
for (path in env$corpus_files(corpus)) {
  lines <- env$corpus_lines(path)
  count <- count + length(lines)
  for (name in names(settings)) {
    failed <- env$corpus_failures(lines, settings[[name]], file.path(work, basename(path), name))
    ok <- length(lines) - length(failed$positions)
    totals[[name]] <- totals[[name]] + ok
    cat(sprintf("%-22s %-24s %4d / %4d typeset\n", basename(path), name, ok, length(lines)))
  }
}
unlink(work, recursive = TRUE)
cat("\n")
for (name in names(settings)) {
  cat(sprintf("%-24s %5.1f %% of %d lines typeset\n", name, 100 * totals[[name]] / count, count))
}
