#' Characters that have no LaTeX text
#'
#' Lists the characters above U+007F that the conversion leaves as they
#' are, because the built-in table has no row for them: one row per
#' distinct character, in the order of first appearance, with the number
#' of times it occurs and where it first occurs. Use it to find out, before
#' typesetting, which characters pdfLaTeX will not see as LaTeX commands.
#'
#' Give exactly one of `x` and `file`. Text is read as UTF-8, as by
#' [to_latex()] (for `x`) and [inkmorph_file()] (for `file`); `NA`
#' elements are skipped. A file is read in blocks, so memory does not grow
#' with its size beyond the summary itself.
#'
#' Bytes that are not UTF-8 are an error of class `inkmorph_error_encoding`
#' that gives the element and byte, or for a file the byte and line (all
#' counted from 1). A file that cannot be opened or read is an error of
#' class `inkmorph_error_file`.
#'
#' @param x A character vector.
#' @param file Path of a UTF-8 text file, instead of `x`. `~` is expanded.
#' @return A data frame with the columns `char` (the character, marked as
#'   UTF-8), `code` (its code point, integer), `count` (number of
#'   occurrences, double) and the first occurrence: for `x`, `element` (the
#'   index in `x`) and `position` (the character index within that
#'   element), both integer; for `file`, `byte` (the byte offset of the
#'   character's first byte) and `line`, both double, since files can pass
#'   the range of R's integers. Positions count from 1. Without unmapped
#'   characters it has no rows.
#' @seealso [to_latex()] and [inkmorph_file()], which copy these characters
#'   unchanged.
#' @export
#' @examples
#' unmapped(c("caf\u00e9 \u4e2d\u6587", NA, "\u6587 \U0001F600"))
#'
#' sample <- system.file("examples", "sample.txt", package = "inkmorph")
#' unmapped(file = sample)
unmapped <- function(x, file = NULL) {
  if (missing(x) == is.null(file)) {
    abort_inkmorph("give exactly one of `x` and `file`", "inkmorph_error_argument")
  }
  if (is.null(file)) {
    if (!is.character(x)) {
      abort_inkmorph(
        sprintf("`x` must be a character vector, not %s", describe_class(x)),
        "inkmorph_error_argument"
      )
    }
    columns <- .Call(C_Unmapped, x, 3L)
  } else {
    check_string(file, "file")
    columns <- .Call(C_UnmappedFile, path.expand(file), 3L)
  }
  # The table's rule reports every character as "unmapped": no status yet.
  columns$status <- NULL
  data.frame(
    char = intToUtf8(columns$code, multiple = TRUE),
    columns,
    stringsAsFactors = FALSE
  )
}
