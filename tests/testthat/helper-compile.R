# Access to the compile check's internals, and a pdflatex guard.
compile_internals <- function() asNamespace("inkmorph")

skip_without_pdflatex <- function() {
  testthat::skip_if(!nzchar(Sys.which("pdflatex")), "pdflatex is not available")
  # The memory-checker runs set this: TeX runs add minutes and no native code.
  testthat::skip_if(identical(Sys.getenv("INKMORPH_SKIP_TEX"), "true"), "TeX runs switched off")
}

# The sweeps over every table row or every default text take minutes of
# pdfLaTeX: they run where NOT_CRAN is set (tools/run-tests.R sets it, so
# CI and developers run them) and skip on CRAN. What runs everywhere is a
# sample: the first and the last row of each block in each mode and script
# context (as compile-results.tsv records them), so that every script,
# font encoding, babel language and package of the table is typeset.
# `compiling`: only rows that compile in their own context, in the mode in
# which they compile (without it, also the rows that only inkmorph.sty
# makes typeset, in their declared mode).
sample_table_rows <- function(tab = inkmorph::latex_table(), compiling = FALSE) {
  recorded <- read_compile_fixture(testthat::test_path("fixtures", "compile-results.tsv"))
  at <- match(tab$code, recorded$code)
  found <- recorded$found[at]
  candidates <- if (compiling) !is.na(found) & found != "none" else rep(TRUE, nrow(tab))
  key <- paste(tab$block, if (compiling) found else tab$mode, recorded$context[at])
  key[!candidates] <- NA
  first_or_last <- !duplicated(key) | !duplicated(key, fromLast = TRUE)
  tab[candidates & first_or_last, ]
}
