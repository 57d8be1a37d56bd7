#' Characters that have no LaTeX text
#'
#' Lists the characters that the conversion of [to_latex()] and
#' [inkmorph_file()] cannot write as LaTeX, with what it does to them: one
#' row per distinct character, in the order of first appearance, with the
#' number of times it occurs and where it first occurs. Use it to find out,
#' before typesetting, what the `fallback` argument will act on.
#'
#' Under `from = "text"` (the default), `"latex"` and `"bibtex"`, a character is
#' listed when neither the table, nor its composition or decomposition,
#' nor a compatibility form, nor the list of extra letters and symbols
#' gives it a text (see [latex_rendering()]). Its `status` is then
#' `"unmapped"`: the `fallback` of the conversion acts on it (by default it
#' becomes a boxed placeholder). The invisible format characters, which
#' have no glyph, are listed too, with the `status` `"dropped"`: the
#' conversion writes nothing for them, whatever the fallback. They are the
#' bidirectional marks (U+200E, U+200F, U+061C), embeddings, overrides and
#' isolates (U+202A to U+202E, U+2066 to U+2069), the zero-width joiner, the
#' word joiner U+2060, the invisible mathematical operators (U+2061 to
#' U+2064), the deprecated shaping controls (U+206A to U+206F) and the byte
#' order mark U+FEFF, each unless the table has a row for it.
#'
#' Under `from = "table"` every character above U+007F without a row of
#' the built-in table is listed as `"unmapped"`: the table's rule copies it
#' as it is.
#'
#' Give exactly one of `x` and `file`. Text is read as UTF-8, as by
#' [to_latex()] (for `x`) and [inkmorph_file()] (for `file`); `NA`
#' elements are skipped. A file is read in blocks, so memory does not grow
#' with its size beyond the summary itself.
#'
#' Bytes that are not UTF-8 are an error of class `inkmorph_error_encoding`
#' that gives the element and byte, or for a file the byte and line (all
#' counted from 1). A file that cannot be opened or read is an error of
#' class `inkmorph_error_file` (see [inkmorph_conditions]).
#'
#' @param x A character vector.
#' @param file Path of a UTF-8 text file, instead of `x`. `~` is expanded.
#' @param from What the text is, as for [to_latex()]: `"text"` (the
#'   default), `"latex"`, `"table"` or `"bibtex"` (the same characters as
#'   `"latex"`).
#' @return A data frame with the columns `char` (the character, marked as
#'   UTF-8), `code` (its code point, integer), `count` (number of
#'   occurrences, double) and the first occurrence: for `x`, `element` (the
#'   index in `x`) and `position` (the character index within that
#'   element), both integer; for `file`, `byte` (the byte offset of the
#'   character's first byte) and `line`, both double, since files can pass
#'   the range of R's integers. Positions count from 1. Without unmapped
#'   characters it has no rows.
#'   The last column, `status`, is `"unmapped"` (the fallback acts on the
#'   character) or `"dropped"` (an invisible format character that the
#'   conversion leaves out).
#' @seealso [to_latex()] and [inkmorph_file()], whose `fallback` decides
#'   what becomes of these characters.
#' @export
#' @examples
#' unmapped(c("caf\u00e9 \u4e2d\u6587", NA, "\u6587 \U0001F600 \u200f"))
#' # The table alone has no row for the Romanian s with comma below:
#' unmapped("Bucure\u0219ti", from = "table")
#' unmapped("Bucure\u0219ti")
#'
#' sample <- system.file("examples", "sample.txt", package = "inkmorph")
#' unmapped(file = sample)
unmapped <- function(x, file = NULL, from = c("text", "latex", "table", "bibtex")) {
  if (!check_text_source(!missing(x), file, required = TRUE)) {
    check_character(x, "x")
    from <- rule_index(from, "from")
    columns <- .Call(C_Unmapped, x, from)
  } else {
    check_string(file, "file")
    from <- rule_index(from, "from")
    columns <- .Call(C_UnmappedFile, native_path(file, "file"), from)
  }
  data.frame(
    char = intToUtf8(columns$code, multiple = TRUE),
    columns,
    stringsAsFactors = FALSE
  )
}
