# Signals the package's classed errors. Called from R code and, through the
# namespace, from the native layer, so both raise the same conditions:
# c(class, "inkmorph_error", "error", "condition").
abort_inkmorph <- function(message, class, ...) {
  condition <- structure(
    class = c(class, "inkmorph_error", "error", "condition"),
    list(message = message, call = NULL, ...)
  )
  stop(condition)
}
