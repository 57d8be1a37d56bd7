# What each table row needs under pdfLaTeX: the font encoding that must be
# current when its text is typeset, the babel language of its script, the
# packages that define its commands, and whether it is typeset in math mode.
# The compile check typesets every row in exactly this context, so the
# fixture it records vouches for these rules row by row.

# The packages that the rows of the table with the code points `codes`
# name in the table source (a list, one character vector per code).
row_packages <- function(codes) {
  named <- strsplit(.Call(C_LatexRowNeeds)$packages, ",", fixed = TRUE)
  named[match(codes, latex_table()$code)]
}

#' What table rows need under pdfLaTeX
#'
#' For rows given by block, mode and text, the context in which each one
#' compiles: the script context (font encoding current when the text is
#' typeset, babel language), read by the core off the block and the text's
#' commands, the packages its commands need beyond the context, and math
#' mode.
#'
#' @param block,mode,text Parallel character vectors, as the columns of
#'   [latex_table()].
#' @param packages A list of the packages that each row names in the table
#'   source (see row_packages()).
#' @return A data frame, one row per input row: `context` (the script
#'   context's name), `fontenc` (the encodings to load after T1, comma
#'   separated), `encoding` (the one current for the row's text), `babel`
#'   (NA when none), `packages` (a list
#'   column of package names: the context's and the row's own) and `math`
#'   (logical).
#' @noRd
row_requirements <- function(block, mode, text, packages = rep(list(character()), length(text))) {
  stopifnot(length(block) == length(mode), length(mode) == length(text), length(text) == length(packages))
  contexts <- .Call(C_RowContexts, as.character(block), as.character(text), lapply(packages, as.character))
  out <- data.frame(
    context = contexts$context,
    fontenc = contexts$fontenc,
    encoding = contexts$encoding,
    babel = contexts$babel,
    math = mode == "math",
    stringsAsFactors = FALSE
  )
  out$packages <- contexts$packages
  out
}

# The preamble lines of one requirement: fontenc with the context's
# encoding last (so current), the base packages, babel with the context's
# language as the main one, then the context's and the row's packages.
requirement_preamble <- function(fontenc, babel, packages) {
  encodings <- unique(c("T1", strsplit(fontenc, ",", fixed = TRUE)[[1]]))
  c(
    sprintf("\\usepackage[%s]{fontenc}", paste(encodings, collapse = ",")),
    "\\usepackage{textcomp}",
    "\\usepackage{amsmath,amssymb,mathtools}",
    if (!is.na(babel)) sprintf("\\usepackage[english,%s]{babel}", babel),
    if (length(packages)) sprintf("\\usepackage{%s}", packages)
  )
}
