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

# The text converted by to_latex(), or by `convert` when the caller names
# another reader of text (from_latex() hands itself here).
convert_text <- function(x, ..., convert = to_latex) convert(x, ...)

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
  new <- convert_text(old, ...)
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

# Character and factor columns converted, and the text that list columns
# and data frame columns hold; every other column (numbers, dates,
# logical) and the names and row names left alone. Works on any data frame
# class whose `[[<-` keeps its class (tibbles, data.tables).
to_latex_columns <- function(x, ...) {
  for (i in seq_along(x)) {
    column <- x[[i]]
    if (holds_text(column)) x[[i]] <- to_latex_held(column, ...)
  }
  x
}

# The lists whose elements are looked into: plain ones, and the list
# columns that I() and vctrs make. Other objects built on lists (a fitted
# model, say) are not text and are left as they are.
is_plain_list <- function(x) {
  is.list(x) && !is.data.frame(x) && (!is.object(x) || inherits(x, c("AsIs", "vctrs_list_of")))
}

holds_text <- function(x) {
  is.character(x) || is.factor(x) || is.data.frame(x) || is_plain_list(x)
}

# The text that `x` holds converted, at any depth, its structure kept:
# character vectors and factors as to_latex() converts them, data frames
# column by column, lists element by element; anything else as it is.
to_latex_held <- function(x, ...) {
  if (is.character(x) || is.factor(x)) return(convert_text(x, ...))
  if (is.data.frame(x)) return(to_latex_columns(x, ...))
  if (is_plain_list(x)) {
    # `[<-` keeps the list's attributes (names, class) and its NULLs.
    x[] <- lapply(x, function(element) if (holds_text(element)) to_latex_held(element, ...) else element)
  }
  x
}

#' @name to_latex
#' @rdname to_latex
#' @section Data frames, factors and missing values:
#' A data frame (a tibble too) is returned as a data frame of the same
#' class, with its character and factor columns converted and every other
#' column, the names and the row names left as they are. The text that a
#' list column or a data frame column holds is converted too, at any
#' depth, and its structure kept: each character vector or factor in a
#' list, each text column of a nested data frame, while numbers, dates and
#' other objects in them stay as they are. A factor keeps its
#' codes, the order of its levels and its class, with its levels converted;
#' two levels that convert to the same text become one level. A logical
#' vector that holds only `NA` (what R makes of a column without values)
#' comes back as `NA` text of the same length and shape, as stringr and
#' stringi return it.
#'
#' @section Tables:
#' Convert the data once with `to_latex()`, then tell the table package not
#' to escape it again, since its escaping would turn the backslashes of the
#' converted text into `\\textbackslash{}`:
#'
#' * `knitr::kable(to_latex(df), format = "latex", escape = FALSE,
#'   col.names = to_latex(names(df)))`;
#' * `print(xtable::xtable(to_latex(df)), sanitize.text.function = identity,
#'   sanitize.colnames.function = to_latex)`;
#' * `kableExtra::kbl(to_latex(df), format = "latex", escape = FALSE,
#'   col.names = to_latex(names(df)))`, and `escape = FALSE` in
#'   `add_header_above()` and the like, with converted header text.
#'
#' The preamble for the table is `latex_requirements()` of the data's text.
#'
#' @section knitr and R Markdown:
#' While knitr knits a document that renders to LaTeX
#' (`knitr::is_latex_output()`), `to_latex()` registers the preamble lines
#' that the text converted so far needs with knitr, as LaTeX dependencies,
#' the way table packages register theirs, and copies `inkmorph.sty` into
#' the folder where the document is compiled (a copy already there that
#' differs is left alone, with a warning). A render that keeps its
#' intermediate files elsewhere (`rmarkdown::render(intermediates_dir =)`)
#' gets the copy there instead, loaded by its path, and nothing is written
#' beside the document; a folder that cannot be written gets a warning,
#' and the knit goes on. An R Markdown document with
#' `output: pdf_document` then needs no edit of its header. For converted
#' text in the running text of the document use [latex_inline()], which
#' hands it to pandoc as raw LaTeX. See `vignette("inkmorph")`.
#'
#' @examples
#' # Data frames, factors and all-NA columns
#' df <- data.frame(
#'   city = c("S\u00e0i G\u00f2n", "\u0391\u03b8\u03ae\u03bd\u03b1"),
#'   people = c(8.99, 3.15),
#'   kind = factor(c("th\u00e0nh ph\u1ed1", "\u03c0\u03cc\u03bb\u03b7")),
#'   note = NA
#' )
#' to_latex(df)
#' to_latex(NA)
#' if (requireNamespace("knitr", quietly = TRUE)) {
#'   tab <- to_latex(df)
#'   print(knitr::kable(tab, format = "latex", escape = FALSE,
#'                      col.names = to_latex(names(tab))))
#'   latex_requirements(c(df$city, levels(df$kind)))
#' }
#' if (requireNamespace("xtable", quietly = TRUE)) {
#'   print(xtable::xtable(to_latex(df)), sanitize.text.function = identity,
#'         sanitize.colnames.function = to_latex, include.rownames = FALSE)
#' }
NULL
