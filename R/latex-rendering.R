#' What each character becomes
#'
#' Shows, for any characters or code points, the LaTeX text that
#' [to_latex()] writes for each of them on its own, where that text comes
#' from, whether it is typeset in text or math mode, and the LaTeX package
#' (or font encoding) it needs beyond the base preamble. It answers "why
#' does this character come out so?" for characters with and without a row
#' of the built-in table alike.
#'
#' A character given in `x` is looked up alone: in running text a letter
#' and the combining marks after it are taken together by [to_latex()] (so
#' `"e\u0301"` becomes the text of é), which this view, one code point per
#' row, does not show.
#'
#' @param x The characters to look up: a character vector (every code point
#'   of every element, each once, in the order of first appearance; `NA`
#'   elements are skipped) or a numeric vector of code points (each a whole
#'   number from 0 to 0x10FFFF, not a surrogate; kept in the order given,
#'   repeats included).
#' @param from The input mode, as for [to_latex()]: `"text"` (the default),
#'   `"latex"`, `"table"` or `"bibtex"` (the `"latex"` text in its brace
#'   group).
#' @param math How math-mode texts are written, as for [to_latex()]:
#'   `"ensuremath"` (the default), `"bare"` or `"dollar"`.
#' @return A data frame with one row per code point and the columns
#'   \describe{
#'     \item{`code`}{the code point, an integer;}
#'     \item{`char`}{the character, in UTF-8;}
#'     \item{`latex`}{the text written for it (under `from = "text"`, with
#'       the default fallback, a character without a text gets the
#'       placeholder `\inkmorphunmapped{XXXX}`);}
#'     \item{`source`}{where the text comes from: `"table"` (its row of the
#'       table, or the input mode's own rule for ASCII), `"composition"`,
#'       `"decomposition"` (its canonical decomposition, the marks as
#'       accents), `"compatibility"` (a superscript, subscript,
#'       mathematical letter, ligature or space), `"extra"` (the list of
#'       frequent letters and symbols kept beside the table), `"dropped"`
#'       (an invisible format character: nothing is written) or
#'       `"fallback"` (nothing else applies: the placeholder);}
#'     \item{`mode`}{`"text"` or `"math"`;}
#'     \item{`package`}{the packages (such as `"tipa"`, `"pifont"`) and font
#'       encodings (such as `"T2A"`) that the text needs beyond T1,
#'       textcomp, amsmath, amssymb and the support package, separated by
#'       commas, `""` when it needs none. A text built from rows of the
#'       table (a raised Greek letter, a Cyrillic letter under an accent)
#'       needs what those rows need. [latex_requirements()] adds them to the
#'       preamble.}
#'   }
#' @seealso [latex_table()] for the table's rows, [unmapped()] for the
#'   characters of a text that have no LaTeX text.
#' @export
#' @examples
#' latex_rendering("\u00e9\u0219\u2082\u211d\u2713\u200f\u4e2d|")
#' latex_rendering(c(0x1E17, 0x2500), math = "bare")
#' table(latex_rendering(0x0100:0x024F)$source)
latex_rendering <- function(x, from = c("text", "latex", "table", "bibtex"),
                            math = c("ensuremath", "bare", "dollar")) {
  codes <- rendering_codes(x)
  from <- rule_index(from, "from")
  math <- rule_index(math, "math")
  cols <- .Call(C_LatexRendering, codes, from, math)
  data.frame(
    code = codes,
    char = intToUtf8(codes, multiple = TRUE),
    latex = cols$text,
    source = cols$source,
    mode = cols$mode,
    package = cols$needs,
    stringsAsFactors = FALSE
  )
}

# The code points that latex_rendering() looks up: the distinct ones of a
# character vector, read by the core as to_latex() reads it, or a numeric
# vector checked to hold Unicode scalar values.
rendering_codes <- function(x) {
  if (is.character(x)) return(.Call(C_DistinctCodes, x, FALSE)$code)
  must <- "a character vector or a numeric vector of code points"
  if (!is.numeric(x) || is.object(x)) abort_argument("x", must, x)
  bad <- is.na(x) | x != round(x) | x < 0 | x > 0x10FFFF | (x >= 0xD800 & x <= 0xDFFF)
  if (any(bad)) {
    at <- which(bad)[1]
    abort_inkmorph(
      sprintf("`x` must hold code points from 0 to 0x10FFFF that are not surrogates, not %s at position %d",
              if (is.na(x[at])) "NA" else format(x[at], scientific = FALSE), at),
      "inkmorph_error_argument", argument = "x"
    )
  }
  as.integer(x)
}
