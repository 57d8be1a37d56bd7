#' Read LaTeX or BibTeX text back as Unicode
#'
#' `from_latex()` reads LaTeX source, or the text of BibTeX fields, as TeX
#' reads it and returns the text it prints, in Unicode normalization form
#' C. Every text that [to_latex()] writes reads back as the character it
#' came from, and so do the names people write for the same characters
#' (`\alpha`, `\aa`, `\ss`, `\S`, `\pounds`, `\ldots`, `\dag`, `\TeX`),
#' accents in every form (`\"a`, `\" a`, `{\`e}`, `\'{\i}`, stacked
#' accents such as `\'{\=a}`, innermost first), the text escapes and
#' ligatures of running text (`\&`, `--`, `---`, ``` `` ```, `''`, `!``,
#' `?``, `~`), the placeholder `\inkmorphunmapped{XXXX}` and the package's
#' span `\inkmorphchar{HEX}{rendering}` (both the character U+XXXX).
#'
#' The reader follows TeX: the spaces after a control word are skipped,
#' `%` starts a comment to the end of the line, braces group and print
#' nothing, `\\` and `\par` are line breaks, formatting commands
#' (`\emph`, `\textbf`, `\texttt`, `\mbox`, ...) print their argument and
#' declarations (`\itshape`, `\bfseries`) print nothing. The arguments of
#' `\url`, `\path` and `\verb` are read raw, as written; `\href{url}{text}`
#' prints its text. Other white space is kept as written (a field under
#' `from = "bibtex"` reads each run of it as one space, as BibTeX joins
#' the lines of a field). A single quote, `'` or `` ` ``, stays as typed.
#' Unbalanced braces, a stray `}` and a final `\` never fail the call
#' unless `unknown = "error"`.
#'
#' The reverse table is built, on first use, from the same table and
#' rules the forward direction writes with, so the two never disagree.
#' With the defaults no two characters of different NFC share a forward
#' text; a text of the table's exact mode that two characters share
#' (`\textmu`, the Greek mu's text and the micro sign's table text)
#' reads back as the character whose running text it is.
#'
#' @param x A character vector, a factor (its levels are read) or a data
#'   frame (its character and factor columns are read, the rest left alone).
#'   `NA` stays `NA`.
#' @param from `"latex"` for LaTeX source, `"bibtex"` for the text of
#'   BibTeX fields: the same reading, case-protecting braces removed, and
#'   white space joined as BibTeX joins it.
#' @param unknown What becomes of a control sequence that has no meaning
#'   here: `"keep"` writes it as it stands, with the brace groups that
#'   follow it, so that nothing disappears; `"drop"` leaves it out and reads
#'   its arguments as text; `"error"` raises an `inkmorph_error_undecoded`
#'   that names the element, the command and its position.
#'   [undecoded()] lists what was kept or dropped.
#' @param math `"unicode"` reads math (`$...$`, `\(...\)`, `\[...\]`,
#'   `\ensuremath{...}`) as the characters its commands name (`$\leq$` is
#'   `"≤"`), delimiters dropped and everything else as written
#'   (`$x^2$` is `"x^2"`); `"keep"` leaves math as it is written,
#'   delimiters included.
#' @return `x` read back: a character vector (UTF-8) of the same length and
#'   names, or a factor or data frame of the same shape.
#' @seealso [undecoded()] for what was not read as a character,
#'   [inkmorph_file()] with `to = "text"` for whole files.
#' @export
#' @examples
#' from_latex("Caf\\'e \\ensuremath{\\leq} 5 \\texteuro, Bucure\\textcommabelow{s}ti")
#' from_latex(c("{\\\"O}sterreich", "Mart{\\'{\\i}}nez", "$\\omega$ -- \\S 2"))
#' from_latex("{The} {R} Journal", from = "bibtex")
#' x <- "Erd\u0151s, \u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1 \u2264 5"
#' identical(from_latex(to_latex(x)), x)
from_latex <- function(x, from = c("latex", "bibtex"), unknown = c("keep", "drop", "error"),
                       math = c("unicode", "keep")) {
  if (is_text_container(x)) {
    return(to_latex_container(x, from = from, unknown = unknown, math = math, convert = from_latex))
  }
  check_character(x, "x")
  .Call(C_FromLatex, x, check_choice(from, c("latex", "bibtex"), "from"),
        check_choice(math, c("unicode", "keep"), "math"),
        check_choice(unknown, c("keep", "drop", "error"), "unknown"))
}

#' The control sequences that from_latex() did not read as characters
#'
#' Lists every control sequence of `x` that [from_latex()] keeps or drops
#' because it has no meaning as a character, and every `}` that closes no
#' group, as [unmapped()] lists what the forward direction cannot write.
#'
#' @inheritParams from_latex
#' @param unknown As for [from_latex()]: whether such a command is kept
#'   (`"keep"`) or dropped (`"drop"`), which the `status` column tells.
#' @return A data frame with one row per command, element and status:
#'   `command` (with its backslash), `count` (how often in the element),
#'   `element` and `position` (of its first occurrence, in characters from
#'   1), and `status` (`"kept"` or `"dropped"`).
#' @export
#' @examples
#' undecoded(c("\\foo{x} and \\foo", "\\'e \\bar"))
undecoded <- function(x, from = c("latex", "bibtex"), unknown = c("keep", "drop"), math = c("unicode", "keep")) {
  check_character(x, "x")
  unknown <- check_choice(unknown, c("keep", "drop"), "unknown")
  columns <- .Call(C_Undecoded, x, check_choice(from, c("latex", "bibtex"), "from"),
                   check_choice(math, c("unicode", "keep"), "math"))
  if (unknown == 2L) columns$status[columns$status == "kept"] <- "dropped"
  data.frame(columns, stringsAsFactors = FALSE)
}
