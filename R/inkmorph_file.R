#' Convert a UTF-8 file to LaTeX
#'
#' Reads the UTF-8 text file `input` and writes its LaTeX conversion to
#' `output`: each character with a row in the built-in table becomes its
#' LaTeX text, every other character (line ends, tabs, letters without a
#' row) is copied byte for byte. The conversion streams in blocks, so its
#' memory does not grow with the size of the file.
#'
#' Nothing is lost when a conversion fails. The text is written to a
#' temporary file in the output's directory, flushed to disk and renamed
#' over `output` only when the whole input has been converted; the new file
#' keeps the permission bits of the file it replaces. On any failure the
#' temporary file is removed and an existing `output` is left as it was.
#' `input` and `output` may be the same file. When `output` is a symbolic
#' link, the file it points to is replaced. An existing `output` that is not
#' a regular file (such as `/dev/stdout` or a FIFO) is written directly.
#'
#' Failures are errors of class `inkmorph_error_file` (an input that cannot
#' be opened or read, an output that cannot be created, written, flushed or
#' renamed; the message starts with `"File error"` and gives the path and
#' the system's reason) or `inkmorph_error_encoding` (bytes that are not
#' UTF-8; the message gives the byte position, counted from 1, and the
#' line). Both inherit from `inkmorph_error`. A conversion can be
#' interrupted; it then cleans up in the same way. The process locale is
#' never changed.
#'
#' @param input Path of the UTF-8 text file to convert. `~` is expanded.
#' @param output Path of the file to write. `~` is expanded.
#' @param math How the texts of math-mode characters are written; see
#'   [to_latex()]. The default, `"bare"`, writes them as they stand.
#' @param spaces Whether a word space or line end after a text that ends in
#'   a control word is kept in the typeset result; see [to_latex()]. The
#'   default, `"bare"`, writes the texts as they stand.
#' @return The output path (with `~` expanded), invisibly.
#' @seealso [to_latex()] for character vectors.
#' @export
#' @examples
#' sample <- system.file("examples", "sample.txt", package = "inkmorph")
#' out <- tempfile(fileext = ".tex")
#' inkmorph_file(sample, out)
#' writeLines(readLines(out, n = 3, encoding = "UTF-8"))
#' inkmorph_file(sample, out, spaces = "keep")
#' unlink(out)
inkmorph_file <- function(input, output, math = c("bare", "ensuremath", "dollar"),
                          spaces = c("bare", "keep")) {
  check_string(input, "input")
  check_string(output, "output")
  math <- check_math(math)
  spaces <- check_spaces(spaces)
  input <- path.expand(input)
  output <- path.expand(output)
  if (math == "bare" && spaces == "bare") {
    .Call(C_InkmorphFile, input, output)
  } else {
    .Call(C_InkmorphFileStyled, input, output, 3L, math, spaces, 1L)
  }
  invisible(output)
}
