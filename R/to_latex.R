#' Convert whole strings to LaTeX
#'
#' Converts every character of every element of `x`: a character with a row
#' in the built-in table becomes its LaTeX text, any other character stays
#' as it is. This is the conversion that [inkmorph_file()] applies to a
#' file, so the two give the same bytes for the same text.
#'
#' Elements are read as UTF-8 whatever their declared encoding (strings
#' marked `"latin1"` or in the native encoding are translated first;
#' `"bytes"` strings are taken as UTF-8 bytes). An element that is not valid
#' UTF-8 is an error of class `inkmorph_error_encoding` that names the
#' element and the byte position (counted from 1) of the faulty sequence.
#'
#' @param x A character vector.
#' @param math How the texts of math-mode characters (such as
#'   `"\\leq "`) are written: `"bare"` (the default) writes them as they
#'   stand; `"ensuremath"` wraps each run of consecutive math-mode
#'   characters in one `\\ensuremath{...}`, so that it also typesets in
#'   running text; `"dollar"` wraps each run in `$...$`.
#' @param spaces What happens to the word spaces and line ends after a text
#'   that ends in a control word and the one space that terminates it
#'   (such as `"\\textnu "` for the Greek nu). TeX skips every space and a
#'   line end after a control word, so with the default, `"bare"`, which
#'   writes texts as they stand, two words can run together in the typeset
#'   result. `"keep"` writes `"{}"` in place of that terminating space
#'   whenever a space, tab, CR or LF follows in the input, so that the word
#'   space or line end survives. It does the same at the end of each
#'   element (or file), where what follows is not known: converted lines
#'   joined by [writeLines()] or [paste()] keep their breaks too. Nothing
#'   else changes. Inside a math run of `math = "ensuremath"` or
#'   `"dollar"` the closing brace or dollar already ends the control word,
#'   so texts there are left as they are.
#' @return A character vector of the same length as `x`, with its names,
#'   dim and dimnames. `NA` stays `NA`. Results that hold non-ASCII
#'   characters are marked as UTF-8.
#' @seealso [inkmorph()] for one character, [inkmorph_file()] for files.
#' @export
#' @examples
#' to_latex("x < y & 50% #1")
#' to_latex(c(a = "caf\u00e9", b = NA, c = "\\section{Intro}"))
#' to_latex("a|b", math = "ensuremath")
#' to_latex("a|b", math = "dollar")
#' to_latex("\u03bb\u03cc\u03b3\u03bf\u03c2 \u03ba\u03b1\u1f76", spaces = "keep")
to_latex <- function(x, math = c("bare", "ensuremath", "dollar"), spaces = c("bare", "keep")) {
  if (!is.character(x)) {
    abort_inkmorph(
      sprintf("`x` must be a character vector, not %s", describe_class(x)),
      "inkmorph_error_argument"
    )
  }
  .Call(C_ToLatex, x, 3L, check_math(math), check_spaces(spaces), 1L)
}

describe_class <- function(x) {
  if (is.null(x)) return("NULL")
  paste0("an object of class \"", class(x)[1L], "\"")
}
