#' Convert one character to LaTeX
#'
#' Looks up the first character of the first element of `x` in the built-in
#' table of 1908 characters and returns its LaTeX text. Only that one
#' character takes part: the rest of the element and any further elements
#' are ignored. Use [to_latex()] to convert whole strings.
#'
#' The element is translated to the native encoding of the session before
#' it is decoded, so in a non-UTF-8 locale a character that the locale
#' cannot represent converts by the first character of R's replacement
#' text (such as `"<U+00E9>"`).
#'
#' @param x A character vector with at least one element.
#' @return When the character has a row: a new character vector of length
#'   one, without attributes, holding its LaTeX text. Otherwise `x` itself,
#'   unchanged, names and all.
#' @export
#' @examples
#' inkmorph("\u00e9")       # "\\'e"
#' inkmorph("<")            # "\\textless "
#' inkmorph("\u03b1\u03b2") # first character only: "\\textalpha "
#' inkmorph("A")            # no row: the argument itself
inkmorph <- function(x) {
  check_character(x, "x", nonempty = TRUE)
  .Call(C_Inkmorph, x)
}
