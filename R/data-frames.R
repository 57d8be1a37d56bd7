# Conversion of the objects that hold text without being character vectors:
# data frames (their character and factor columns), factors (their levels)
# and all-NA logical vectors (what R makes of a column with no values).
# to_latex() hands these here; `...` carries its settings back to it.

# TRUE for the objects that to_latex() converts through to_latex_container().
is_text_container <- function(x) {
  is.data.frame(x) || is.factor(x) || is_missing_text(x)
}

# A logical vector with no value but NA: a vector or column of text with
# every element missing, as read.csv() and data.frame() make it.
is_missing_text <- function(x) {
  is.logical(x) && !is.object(x) && all(is.na(x))
}

to_latex_container <- function(x, ...) {
  if (is.data.frame(x)) return(to_latex_columns(x, ...))
  if (is.factor(x)) return(to_latex_factor(x, ...))
  missing_as_character(x)
}

# NA_character_ in the shape of x: length, names, dim and dimnames kept.
missing_as_character <- function(x) {
  out <- rep(NA_character_, length(x))
  attributes(out) <- attributes(x)[intersect(names(attributes(x)), c("names", "dim", "dimnames"))]
  out
}

# The levels are converted and the codes kept, so the order of the levels
# (and ordered-ness) survives. Two levels that convert to the same text
# become one level, as factor() itself would make them.
to_latex_factor <- function(x, ...) {
  old <- levels(x)
  new <- to_latex(old, ...)
  if (!anyDuplicated(new)) {
    levels(x) <- new
    return(x)
  }
  merged <- unique(new)
  codes <- match(new, merged)[as.integer(x)]
  attrs <- attributes(x)
  attributes(codes) <- attrs[setdiff(names(attrs), "levels")]
  levels(codes) <- merged
  codes
}

# Character and factor columns converted, every other column (numbers,
# dates, logical, list columns) and the names and row names left alone.
# Works on any data frame class whose `[[<-` keeps its class (tibbles,
# data.tables).
to_latex_columns <- function(x, ...) {
  for (i in seq_along(x)) {
    column <- x[[i]]
    if (is.character(column) || is.factor(column)) x[[i]] <- to_latex(column, ...)
  }
  x
}
