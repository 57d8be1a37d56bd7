#' Conditions signalled by inkmorph
#'
#' Every error that inkmorph raises has the class `inkmorph_error` and a
#' class below it that tells what went wrong. Each carries fields beside
#' its message, so a handler can act on the cause without parsing the text:
#' `tryCatch(..., inkmorph_error_ENOENT = function(e) e$path)`.
#'
#' | Class | Raised for | Fields |
#' |---|---|---|
#' | `inkmorph_error` | every error below | `message` |
#' | `inkmorph_error_argument` | a wrong argument | `argument` |
#' | `inkmorph_error_encoding` | bytes that are not UTF-8 | `element`, `byte`, `line`, `path` |
#' | `inkmorph_error_unmapped` | a character without a LaTeX text under `fallback = "error"` | `element`, `code`, `byte`, `line`, `path` |
#' | `inkmorph_error_undecoded` | a control sequence [from_latex()] has no meaning for, under `unknown = "error"` | `element`, `command`, `position`, `byte`, `line`, `path` |
#' | `inkmorph_error_file` | a file that cannot be used | `path`, `errno` |
#' | `inkmorph_error_memory` | memory that ran out | |
#' | `inkmorph_error_size` | a result too long for R | `element` |
#' | `inkmorph_error_internal` | a fault of the package | |
#'
#' An argument error is an argument of the wrong type, length or value, or
#' two arguments given that exclude each other; it is the same whether the
#' R function or its native code finds the fault. An unmapped error is the
#' first character that neither the table nor any other rule gives a text,
#' when [to_latex()] or [inkmorph_file()] is asked to stop there; nothing is
#' returned or written. A file error is a file that cannot be opened, read,
#' created, written, flushed or renamed. A size error is a converted element
#' longer than R's strings can hold. An internal error means a broken
#' promise inside the package: please report it.
#'
#' The fields:
#' \describe{
#'   \item{`argument`}{the name of the argument at fault, such as `"x"`;
#'     both names, `c("x", "file")`, when two arguments exclude each other.}
#'   \item{`element`}{the index of the element of `x` at fault, counted
#'     from 1; `NA` when the text came from a file.}
#'   \item{`code`}{the code point of the character without a text (an
#'     integer, such as `0x4E2D`).}
#'   \item{`byte`}{the position of the first byte of the faulty sequence or
#'     character, counted from 1, within the element or the file (a double,
#'     since files can pass the range of R's integers).}
#'   \item{`line`}{the line of that byte, counted from 1, within the
#'     element or the file (a double).}
#'   \item{`path`}{the path of the file at fault, as the function used it
#'     (with `~` expanded); `NA` for an element of `x`.}
#'   \item{`errno`}{the system's error number for the failure (an
#'     integer, as C's `errno`); `NA` where the system gave none (a copy
#'     that R's [file.copy()] refused).}
#' }
#'
#' A file error also has a class named after the system error, such as
#' `inkmorph_error_ENOENT` (no such file or directory), `inkmorph_error_EACCES`
#' (permission denied), `inkmorph_error_EISDIR` (a directory),
#' `inkmorph_error_ENOSPC` (no space left on the device) or
#' `inkmorph_error_EFBIG` (a file too large for the file system or the
#' process's limit), placed before `inkmorph_error_file`; one for an error
#' number without a name has `inkmorph_error_file` alone. An interrupt
#' during a long conversion is R's ordinary `interrupt` condition, not an
#' `inkmorph_error`.
#'
#' @name inkmorph_conditions
#' @aliases inkmorph_error inkmorph_error_argument inkmorph_error_encoding inkmorph_error_unmapped
#'   inkmorph_error_undecoded
#'   inkmorph_error_file inkmorph_error_memory inkmorph_error_size inkmorph_error_internal
#' @examples
#' cnd <- tryCatch(to_latex(1), inkmorph_error_argument = function(e) e)
#' cnd$argument
#' conditionMessage(cnd)
#'
#' cnd <- tryCatch(latex_requirements(c("ok", "a\xffb")), inkmorph_error_encoding = function(e) e)
#' c(element = cnd$element, byte = cnd$byte, line = cnd$line)
#'
#' cnd <- tryCatch(to_latex(c("ok", "a\u4e2d"), fallback = "error"),
#'                 inkmorph_error_unmapped = function(e) e)
#' c(element = cnd$element, code = cnd$code, byte = cnd$byte)
#'
#' missing_file <- file.path(tempdir(), "no-such-file.txt")
#' tryCatch(latex_requirements(file = missing_file),
#'          inkmorph_error_ENOENT = function(e) c(e$path, e$errno))
NULL

# Signals the package's classed errors. Called from R code and, through the
# namespace, from the native layer, so both raise the same conditions:
# c(class, "inkmorph_error", "error", "condition"), with the named fields
# of `...` beside the message.
abort_inkmorph <- function(message, class, ...) {
  condition <- structure(
    class = c(class, "inkmorph_error", "error", "condition"),
    list(message = message, call = NULL, ...)
  )
  stop(condition)
}

