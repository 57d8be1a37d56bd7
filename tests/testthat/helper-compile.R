# Access to the compile check's internals, and a pdflatex guard.
compile_internals <- function() asNamespace("inkmorph")

skip_without_pdflatex <- function() {
  testthat::skip_if(!nzchar(Sys.which("pdflatex")), "pdflatex is not available")
}
