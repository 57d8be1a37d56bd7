# The TeX engine of the document that knitr is knitting: rmarkdown hands
# its output format's pandoc arguments to knitr, and a PDF format names
# its engine there (`--pdf-engine xelatex`, from `latex_engine:`). The
# index of that engine among the engine choices; pdfLaTeX's (1) outside
# knitr, for a format that names none, or one this package does not know.
knitr_engine_index <- function() {
  if (!isTRUE(getOption("knitr.in.progress")) || !requireNamespace("knitr", quietly = TRUE)) return(1L)
  args <- knitr::opts_knit$get("rmarkdown.pandoc.args")
  engine <- pdf_engine_of(args)
  if (is.null(engine)) return(1L)
  index <- match(engine, rule_choices("engine"))
  if (is.na(index)) 1L else index
}

# The engine that pandoc's arguments name (`--pdf-engine x`,
# `--pdf-engine=x`, or the older `--latex-engine`), by its base name;
# NULL when none does.
pdf_engine_of <- function(args) {
  if (!is.character(args) || !length(args)) return(NULL)
  flags <- c("--pdf-engine", "--latex-engine")
  engine <- NULL
  for (i in seq_along(args)) {
    if (args[i] %in% flags && i < length(args)) engine <- args[i + 1L]
    joined <- sub("^--(pdf|latex)-engine=", "", args[i])
    if (!identical(joined, args[i])) engine <- joined
  }
  if (is.null(engine)) return(NULL)
  sub("\\.exe$", "", basename(engine))
}

# The preamble lines of a Unicode engine as rmarkdown's LaTeX
# dependencies: each \usepackage line one dependency, with the lines up
# to the next one as its extra lines (those before the first go with
# fontspec, which every such preamble loads and pandoc's template too).
unicode_preamble_dependencies <- function(lines) {
  is_package <- grepl("^\\\\usepackage(\\[[^]]*\\])?\\{[^}]*\\}$", lines)
  if (!length(lines)) return(list())
  if (!is_package[1]) {
    lines <- c("\\usepackage{fontspec}", lines)
    is_package <- c(TRUE, is_package)
  }
  groups <- split(lines, cumsum(is_package))
  lapply(groups, function(group) {
    dependency <- preamble_dependency(group[1])
    if (length(group) > 1L) dependency$extra_lines <- group[-1]
    dependency
  })
}
