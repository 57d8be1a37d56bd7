#' Convert a UTF-8 file to LaTeX
#'
#' Reads the UTF-8 text file `input` and writes its LaTeX conversion to
#' `output`, as [to_latex()] converts a string: by default plain text that
#' compiles with pdfLaTeX under [latex_requirements()]'s preamble
#' (`from = "text"`). Give `from = "latex"` for a `.tex` or `.bib` file,
#' whose ASCII (braces, commands, `@`, `=`) must stay untouched, and
#' `from = "table"` for the built-in table's exact bytes (each character
#' with a row becomes its text, every other byte is copied). The conversion
#' streams in blocks, so its memory does not grow with the size of the
#' file; a letter and the combining marks after it are taken together even
#' across the blocks.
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
#' line). Both inherit from `inkmorph_error`; their fields are listed in
#' [inkmorph_conditions]. A conversion can be
#' interrupted; it then cleans up in the same way. The process locale is
#' never changed.
#'
#' @param input Path of the UTF-8 text file to convert. `~` is expanded.
#' @param output Path of the file to write. `~` is expanded.
#' @param from What the file holds: `"text"` (the default), `"latex"` or
#'   `"table"`; see [to_latex()].
#' @param math How the texts of math-mode characters are written; see
#'   [to_latex()]. The default, `"ensuremath"`, wraps each run in
#'   `\ensuremath{...}`.
#' @param spaces Whether a word space or line end after a text that ends in
#'   a control word is kept in the typeset result; see [to_latex()]. The
#'   default, `"keep"`, keeps it.
#' @param fallback What is written for a character that has no LaTeX text:
#'   `"placeholder"` (the default), `"keep"`, `"drop"` or `"error"`; see
#'   [to_latex()]. Under `"error"` the error of class
#'   `inkmorph_error_unmapped` gives the path, byte and line of the
#'   character, and `output` is left as it was.
#' @return The output path (with `~` expanded), invisibly.
#' @seealso [to_latex()] for character vectors.
#' @export
#' @examples
#' sample <- system.file("examples", "sample.txt", package = "inkmorph")
#' out <- tempfile(fileext = ".tex")
#' inkmorph_file(sample, out)
#' writeLines(readLines(out, n = 3, encoding = "UTF-8"))
#'
#' # A BibTeX file keeps its braces and commands.
#' bib <- tempfile(fileext = ".bib")
#' writeLines(enc2utf8("@book{k1911, title = {\u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1}}"),
#'            bib, useBytes = TRUE)
#' inkmorph_file(bib, out, from = "latex")
#' readLines(out)
#' unlink(c(bib, out))
inkmorph_file <- function(input, output, from = c("text", "latex", "table"),
                          math = c("ensuremath", "bare", "dollar"), spaces = c("keep", "bare"),
                          fallback = c("placeholder", "keep", "drop", "error")) {
  check_string(input, "input")
  check_string(output, "output")
  codes <- conversion_codes(from, math, spaces, fallback)
  input <- path.expand(input)
  output <- path.expand(output)
  .Call(C_InkmorphFileStyled, input, output, codes$from, codes$math, codes$spaces, codes$fallback)
  invisible(output)
}
