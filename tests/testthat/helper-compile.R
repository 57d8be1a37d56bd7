# Access to the compile check's internals, and a pdflatex guard.
compile_internals <- function() asNamespace("inkmorph")

skip_without_pdflatex <- function() {
  testthat::skip_if(!nzchar(Sys.which("pdflatex")), "pdflatex is not available")
  # The memory-checker runs set this: TeX runs add minutes and no native code.
  testthat::skip_if(identical(Sys.getenv("INKMORPH_SKIP_TEX"), "true"), "TeX runs switched off")
}
