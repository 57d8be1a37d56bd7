# Argument checks shared by the exported functions; a failure is an error of
# class "inkmorph_error_argument" that names the argument.
check_string <- function(x, name) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    abort_inkmorph(
      sprintf("`%s` must be a single non-NA string", name),
      "inkmorph_error_argument"
    )
  }
  invisible(x)
}

# The `math` option: the first of the choices when left at its default.
check_math <- function(math) {
  choices <- c("bare", "ensuremath", "dollar")
  if (identical(math, choices)) return("bare")
  if (!is.character(math) || length(math) != 1L || is.na(math) || !math %in% choices) {
    abort_inkmorph(
      "`math` must be one of \"bare\", \"ensuremath\" or \"dollar\"",
      "inkmorph_error_argument"
    )
  }
  math
}

# The `spaces` option: the first of the choices when left at its default.
check_spaces <- function(spaces) {
  choices <- c("bare", "keep")
  if (identical(spaces, choices)) return("bare")
  if (!is.character(spaces) || length(spaces) != 1L || is.na(spaces) || !spaces %in% choices) {
    abort_inkmorph(
      "`spaces` must be one of \"bare\" or \"keep\"",
      "inkmorph_error_argument"
    )
  }
  spaces
}
