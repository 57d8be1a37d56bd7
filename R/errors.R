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
# of `...` beside the message. The message is the fault on its first line
# and, where they help, lines of hints below it (see error_hints()); the
# call is that of the exported function the user called.
abort_inkmorph <- function(message, class, ..., .hints = NULL) {
  hints <- c(.hints, error_hints(message, class, list(...)))
  caller <- exported_caller()
  condition <- structure(
    class = c(class, "inkmorph_error", "error", "condition"),
    list(message = paste(c(message, format_hints(hints)), collapse = "\n"), call = caller$call, ...)
  )
  signal_inkmorph_error(condition, caller$name)
}

# The frame of the exported function that the user called: the outermost
# one on the stack (to_latex() called by latex_inline() is reported as
# latex_inline()). NULL call and name when no exported function is there.
exported_caller <- function() {
  ns <- topenv()
  exports <- getNamespaceExports(ns)
  for (n in seq_len(sys.nframe())) {
    fn <- sys.function(n)
    if (!identical(environment(fn), ns)) next
    call <- sys.call(n)
    # The name the function was called by (to_latex, inkmorph::to_latex);
    # else, as do.call() calls it, the export that it is.
    head <- call[[1]]
    if (is.call(head) && length(head) == 3L && as.character(head[[1]]) %in% c("::", ":::")) head <- head[[3]]
    candidates <- if (is.name(head)) intersect(as.character(head), exports) else exports
    for (name in candidates) {
      if (identical(fn, get(name, envir = ns, inherits = FALSE))) return(list(call = call, name = name))
    }
  }
  list(call = NULL, name = NULL)
}

# The hints that errors of a class always get, below the first line, as
# named bullets: "x" for what is wrong, "i" for what to do. A caller adds
# its own with `.hints`.
error_hints <- function(message, class, fields) {
  if (identical(class, "inkmorph_error_unmapped") && is.numeric(fields$code)) {
    fallbacks <- setdiff(rule_choices("fallback"), "error")
    return(c(
      x = sprintf("The character is %s (U+%04X).", encodeString(intToUtf8(fields$code), quote = "\""),
                  as.integer(fields$code)),
      i = sprintf(paste("Set `fallback` to %s to write something else for such characters,",
                        "or typeset the text with a Unicode engine (XeLaTeX or LuaLaTeX) and a font that has them."),
                  quoted_list(fallbacks))
    ))
  }
  if (identical(class, "inkmorph_error_encoding") && startsWith(message, "invalid UTF-8")) {
    return(c(i = "Convert the text to UTF-8 first, for example with `iconv(x, from = \"latin1\", to = \"UTF-8\")` or `readLines(encoding = ...)`."))
  }
  if (identical(class, "inkmorph_error_internal")) {
    return(c(i = "This is a fault of inkmorph; please report it with the call that raised it."))
  }
  NULL
}

# Bullets as cli writes them: a symbol, a space, the text.
format_hints <- function(hints) {
  if (!length(hints)) return(character())
  utf8 <- isTRUE(l10n_info()[["UTF-8"]])
  symbols <- if (utf8) c(x = "\u2716", i = "\u2139", v = "\u2714") else c(x = "x", i = "i", v = "v")
  paste(symbols[names(hints)], hints)
}

# Signals `condition` to the handlers on the stack (tryCatch(), testthat,
# knitr); when none takes it, prints it as
#
#   Error in `to_latex()`:
#   ! `x` must be a character vector, not a double vector
#
# and stops without R printing it a second time. The condition that stops
# is not an "error", so that calling handlers do not see it twice.
signal_inkmorph_error <- function(condition, name) {
  signalCondition(condition)
  header <- if (is.null(name)) "Error:" else sprintf("Error in `%s()`:", name)
  cat(header, "\n! ", conditionMessage(condition), "\n", sep = "", file = stderr())
  fallback <- structure(class = c("inkmorph_unhandled", "condition"),
                        list(message = conditionMessage(condition), call = conditionCall(condition),
                             parent = condition))
  old <- options(show.error.messages = FALSE)
  on.exit(options(old))
  stop(fallback)
}
