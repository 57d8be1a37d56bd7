# knitr and R Markdown: when a document that renders to LaTeX converts text
# with this package, the preamble that text needs is registered with knitr
# as LaTeX dependencies (rmarkdown writes them into the header), and the
# support package inkmorph.sty is copied where the document is compiled,
# so that the document compiles with no edit of its YAML header.

# TRUE while knitr knits a document whose output is LaTeX.
knitr_latex_output <- function() {
  isTRUE(getOption("knitr.in.progress")) &&
    requireNamespace("knitr", quietly = TRUE) &&
    isTRUE(knitr::is_latex_output())
}

# The mark of the entries this package adds to knitr's metadata; the
# first of them also carries the code points seen so far in the document.
knitr_meta_mark <- "inkmorph"

# Notes the characters of `x` (text about to be converted) and registers
# the preamble of every character seen so far in the document. Called by
# to_latex() before it checks its argument, so anything that is not valid
# text is left for that check to report. `engine`: the index of the
# engine the text is converted for.
knitr_note_text <- function(x, engine = 1L) {
  if (!is.character(x) || !knitr_latex_output()) return(invisible(FALSE))
  # Elements that are not UTF-8 are skipped; native text that the session's
  # encoding cannot read is left whole to to_latex(), which reports it.
  codes <- tryCatch(.Call(C_DistinctCodes, x, TRUE)$code,
                    inkmorph_error_encoding = function(e) integer())
  if (!length(codes)) return(invisible(FALSE))

  # Entries cannot be replaced in knitr's metadata, only taken out and put
  # back: this package's earlier entries are dropped and the new set goes
  # last, so that inkmorph.sty stays below every fontenc line, as it must.
  meta <- knitr::knit_meta(class = NULL, clean = TRUE)
  ours <- vapply(meta, function(m) identical(attr(m, knitr_meta_mark), TRUE), logical(1))
  seen <- unlist(lapply(meta[ours], attr, "codes"))
  codes <- sort(union(seen, codes))
  dependencies <- latex_dependencies_of(codes, engine)
  knitr::knit_meta_add(c(meta[!ours], dependencies))
  # A Unicode engine's preamble loads nothing of this package's.
  if (engine == 1L) copy_support_package(knitr_output_dir())
  invisible(TRUE)
}

# The preamble of the characters `codes` as rmarkdown's LaTeX dependencies,
# each marked as this package's, the first with the code points.
latex_dependencies_of <- function(codes, engine = 1L) {
  lines <- latex_requirements(intToUtf8(codes), engine = rule_choices("engine")[engine])
  dependencies <- if (engine == 1L) lapply(lines, preamble_dependency) else unicode_preamble_dependencies(lines)
  if (!length(dependencies)) return(list())
  dependencies <- lapply(dependencies, `attr<-`, knitr_meta_mark, TRUE)
  attr(dependencies[[1]], "codes") <- codes
  dependencies
}

# One "\usepackage[options]{names}" line as a LaTeX dependency.
preamble_dependency <- function(line) {
  parts <- regmatches(line, regexec("^\\\\usepackage(\\[([^]]*)\\])?\\{([^}]*)\\}$", line))[[1]]
  if (!length(parts)) abort_inkmorph(paste("not a \\usepackage line:", line), "inkmorph_error_internal")
  options <- if (nzchar(parts[3])) strsplit(parts[3], ",", fixed = TRUE)[[1]]
  rmarkdown_latex_dependency(parts[4], options)
}

# rmarkdown::latex_dependency() where rmarkdown is installed; the same
# structure otherwise (knitr alone never reads it, but stays consistent).
rmarkdown_latex_dependency <- function(name, options = NULL) {
  if (requireNamespace("rmarkdown", quietly = TRUE)) {
    return(rmarkdown::latex_dependency(name, options))
  }
  structure(list(name = name, options = options, extra_lines = NULL),
            class = "latex_dependency")
}

# Where the support files go: where knitr writes the document (the folder
# in which LaTeX runs), unless rmarkdown keeps its intermediate files
# elsewhere (`intermediates_dir`): then in that folder, so that nothing is
# written beside a document whose render was told to write elsewhere.
knitr_output_dir <- function() {
  dir <- knitr::opts_knit$get("output.dir")
  if (is.null(dir)) dir <- getwd()
  apart <- knitr_intermediates_dir(dir)
  if (is.null(apart)) dir else apart
}

# The folder of the file that knitr writes, when it is not `dir` and LaTeX
# can be pointed at it (a path without spaces or TeX's special
# characters); else NULL. knitr keeps that file's name for its
# concordance, the one place it is known during the knit.
knitr_intermediates_dir <- function(dir) {
  concord <- get0("knit_concord", envir = asNamespace("knitr"), inherits = FALSE)
  out <- tryCatch(concord$get("outfile"), error = function(e) NULL)
  if (!is.character(out) || length(out) != 1L || is.na(out)) return(NULL)
  apart <- normalizePath(dirname(file.path(dir, out)), "/", mustWork = FALSE)
  if (grepl("^/", out)) apart <- normalizePath(dirname(out), "/", mustWork = FALSE)
  if (!dir.exists(apart) || identical(apart, normalizePath(dir, "/", mustWork = FALSE))) return(NULL)
  if (grepl("[^A-Za-z0-9_./+-]", apart)) return(NULL)
  apart
}

# Copies inkmorph.sty, and inkmorph-pu.def beside it (the bookmark strings
# that it reads under hyperref), into `dir` when they are not there. A copy
# that differs (an older version, or one edited by hand) is left alone,
# with a warning. A folder that cannot be written (a read-only document
# folder) never stops the knit: a warning says so, once per folder. When
# `dir` is not the folder in which LaTeX runs, the preamble loads the
# package from `dir` by its path.
copy_support_package <- function(dir) {
  sty <- latex_support_path()
  for (source in c(sty, file.path(dirname(sty), "inkmorph-pu.def"))) {
    name <- basename(source)
    target <- file.path(dir, name)
    if (!file.exists(target)) {
      if (!isTRUE(suppressWarnings(file.copy(source, target)))) {
        if (is.null(support_copy_refused[[dir]])) {
          support_copy_refused[[dir]] <- TRUE
          warning(sprintf("cannot copy %s to `%s`: LaTeX will need a copy of `%s` where it runs",
                          name, dir, source), call. = FALSE)
        }
        return(invisible(NULL))
      }
    } else if (!identical(unname(tools::md5sum(target)), unname(tools::md5sum(source)))) {
      warning(sprintf("`%s` differs from this version's %s (%s) and is left as it is",
                      target, name, source), call. = FALSE)
    }
  }
  latex_runs_in <- knitr::opts_knit$get("output.dir")
  if (is.null(latex_runs_in)) latex_runs_in <- getwd()
  if (!identical(normalizePath(dir, "/", mustWork = FALSE), normalizePath(latex_runs_in, "/", mustWork = FALSE))) {
    load_support_package_from(dir)
  }
  invisible(file.path(dir, "inkmorph.sty"))
}

# The folders a copy was refused in, warned about once in a session.
support_copy_refused <- new.env(parent = emptyenv())

# Rewrites this package's "\usepackage{inkmorph}" among knitr's LaTeX
# dependencies as "\usepackage{<dir>/inkmorph}".
load_support_package_from <- function(dir) {
  meta <- knitr::knit_meta(class = NULL, clean = TRUE)
  for (i in seq_along(meta)) {
    if (identical(attr(meta[[i]], knitr_meta_mark), TRUE) && identical(meta[[i]]$name, "inkmorph")) {
      meta[[i]]$name <- paste0(dir, "/inkmorph")
    }
  }
  knitr::knit_meta_add(meta)
}

#' Converted text for inline use in R Markdown
#'
#' Converts `x` with [to_latex()] and, in a knitr document that renders to
#' LaTeX, returns it in pandoc's raw attribute form
#' (`` `...`{=latex} ``), so that pandoc passes the LaTeX through as it is
#' instead of reading its backslashes as Markdown escapes. Write
#' `` `r latex_inline(name)` `` in the text of the document.
#'
#' The preamble the text needs is registered with knitr, and
#' `inkmorph.sty` is copied where the document is compiled, as for
#' [to_latex()] (see its section on knitr). In a document that renders to another format
#' (HTML, Word), the text is returned as it is, unconverted, since those
#' formats show Unicode themselves. Outside knitr the raw form is returned.
#'
#' @param x A character vector (or factor); its elements are joined with a
#'   space. `NA` is written as `"NA"`, as knitr writes it.
#' @param ... Settings passed on to [to_latex()], such as `math` or
#'   `engine` (by default the engine of the document's output format).
#' @return An object of class `knit_asis` holding the raw LaTeX, or in a
#'   document that does not render to LaTeX, the text of `x`.
#' @seealso [to_latex()]; the vignette `vignette("inkmorph")`.
#' @export
#' @examples
#' latex_inline("Nguy\u1ec5n Th\u1ecb Minh Khai")
#' latex_inline("\u03b1 \u2264 \u03b2", math = "ensuremath")
latex_inline <- function(x, ...) {
  if (is.factor(x)) x <- as.character(x)
  if (!is_missing_text(x)) check_character(x, "x")
  x <- as.character(x)
  x[is.na(x)] <- "NA"
  text <- paste(x, collapse = " ")
  if (isTRUE(getOption("knitr.in.progress")) && !knitr_latex_output()) return(text)
  raw_latex_span(to_latex(text, ...))
}

# `latex` as a pandoc raw inline. The code span is delimited by one more
# backtick than the longest run of backticks in the text (\` is LaTeX's
# grave accent). Pandoc trims the spaces at both ends of a code span: the
# space that ends a final control word becomes "{}", and a word space at
# either end becomes "{\ }", a space that survives the trimming.
raw_latex_span <- function(latex) {
  latex <- sub("^[ \t]+", "{\\\\ }", latex)
  latex <- sub("(\\\\[A-Za-z]+) $", "\\1{}", latex)
  latex <- sub("[ \t]+$", "{\\\\ }", latex)
  runs <- gregexpr("`+", latex)[[1]]
  longest <- if (runs[1] > 0) max(attr(runs, "match.length")) else 0L
  fence <- strrep("`", longest + 1L)
  pad <- if (startsWith(latex, "`") || endsWith(latex, "`")) " " else ""
  out <- paste0(fence, pad, latex, pad, fence, "{=latex}")
  if (requireNamespace("knitr", quietly = TRUE)) return(knitr::asis_output(out))
  structure(out, class = "knit_asis")
}
