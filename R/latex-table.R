#' The whole LaTeX table
#'
#' Returns every row of the built-in table, in table order (ascending code
#' point), as a data frame. Each row maps one character to the LaTeX text
#' that [inkmorph()] returns for it.
#'
#' @return A data frame with one row per table row and the columns
#'   \describe{
#'     \item{`code`}{the code point, an integer;}
#'     \item{`char`}{the character itself, in UTF-8;}
#'     \item{`latex`}{its LaTeX text, byte for byte (a trailing space
#'       belongs to the text);}
#'     \item{`block`}{the name of its Unicode block, such as
#'       `"Latin-1 Supplement"`;}
#'     \item{`mode`}{`"text"` when the text is typeset in running text,
#'       `"math"` when it needs math mode (such as `"\\leq "`).}
#'   }
#' @export
#' @examples
#' tab <- latex_table()
#' head(tab)
#' table(tab$mode)
#' tab[tab$block == "Basic Latin", c("char", "latex")]
latex_table <- function() {
  cols <- .Call(C_LatexTable)
  data.frame(
    code = cols$code,
    char = intToUtf8(cols$code, multiple = TRUE),
    latex = cols$latex,
    block = cols$block,
    mode = ifelse(cols$math, "math", "text"),
    stringsAsFactors = FALSE
  )
}
