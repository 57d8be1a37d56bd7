#' inkmorph: Unicode text to LaTeX, and character classes
#'
#' `inkmorph` turns Unicode text into LaTeX source for pdfLaTeX, from one
#' character ([inkmorph()]), and classifies characters.
#'
#' @keywords internal
#' @useDynLib inkmorph, .registration = TRUE, .fixes = "C_"
"_PACKAGE"
