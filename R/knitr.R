# knitr and R Markdown: when a document that renders to LaTeX converts text
# with this package, the preamble that text needs is registered with knitr
# as LaTeX dependencies (rmarkdown writes them into the header), and the
# support package inkmorph.sty is loaded from where the package is
# installed, so that the document compiles with no edit of its YAML header
# and nothing is written beside it. The registered preamble also travels
# with the cache of a cached chunk (R/knitr-setup.R).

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
  knitr_register_codes(codes, engine = engine)
  invisible(TRUE)
}

# Registers the preamble of `codes` and of every character registered
# before in the document. Entries cannot be replaced in knitr's metadata,
# only taken out and put back: this package's earlier entries are dropped
# and the new set goes last, so that inkmorph.sty stays below every
# fontenc line, as it must. `typed` (text typed into the document rather
# than converted) asks for inkmorph.sty whatever the characters. The set
# is saved with the cache of the chunk being evaluated, unless `cache` is
# FALSE (no chunk is).
knitr_register_codes <- function(codes = integer(), typed = FALSE, cache = TRUE,
                                 engine = knitr_engine_index()) {
  meta <- knitr::knit_meta(class = NULL, clean = TRUE)
  ours <- is_inkmorph_meta(meta)
  seen <- unlist(lapply(meta[ours], attr, "codes"))
  typed <- typed || any(vapply(meta[ours], function(m) isTRUE(attr(m, "typed")), logical(1)))
  codes <- sort(union(seen, codes))
  dependencies <- latex_dependencies_of(codes, typed, engine)
  knitr::knit_meta_add(c(meta[!ours], dependencies))
  if (cache) knitr_cache_dependencies(dependencies)
  invisible(dependencies)
}

# Which entries of knitr's metadata this package added.
is_inkmorph_meta <- function(meta) {
  vapply(meta, function(m) identical(attr(m, knitr_meta_mark), TRUE), logical(1))
}

# The preamble of the characters `codes` as rmarkdown's LaTeX dependencies,
# each marked as this package's, the first with the code points. The
# support package is loaded from the folder knitr_support_dir() gives; a
# Unicode engine's preamble loads nothing of this package's.
latex_dependencies_of <- function(codes, typed = FALSE, engine = 1L) {
  if (engine != 1L) {
    lines <- if (length(codes)) latex_requirements(intToUtf8(codes), engine = rule_choices("engine")[engine])
    dependencies <- unicode_preamble_dependencies(as.character(lines))
    if (!length(dependencies)) return(list(structure(list(), class = "inkmorph_codes",
                                                     inkmorph = TRUE, codes = codes, typed = typed)))
    dependencies <- lapply(dependencies, `attr<-`, knitr_meta_mark, TRUE)
    attr(dependencies[[1]], "codes") <- codes
    attr(dependencies[[1]], "typed") <- typed
    return(dependencies)
  }
  lines <- if (length(codes)) latex_requirements(intToUtf8(codes)) else character()
  if (typed && !"\\usepackage{inkmorph}" %in% lines) lines <- c(lines, "\\usepackage{inkmorph}")
  if (!length(lines)) lines <- character()
  dependencies <- lapply(lines, preamble_dependency)
  support <- vapply(dependencies, function(d) identical(d$name, "inkmorph"), logical(1))
  if (any(support)) {
    dir <- knitr_support_dir()
    if (!is.null(dir)) dependencies[support] <- lapply(dependencies[support], function(d) {
      d$name <- paste0(dir, "/inkmorph")
      d
    })
  }
  # A text that needs no line still leaves its code points (and whether
  # prose was typed) for the next registration, in an entry that writes
  # nothing: a dependency of no lines would be dropped by rmarkdown.
  if (!length(dependencies)) return(list(structure(list(), class = "inkmorph_codes",
                                                   inkmorph = TRUE, codes = codes, typed = typed)))
  dependencies <- lapply(dependencies, `attr<-`, knitr_meta_mark, TRUE)
  attr(dependencies[[1]], "codes") <- codes
  attr(dependencies[[1]], "typed") <- typed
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

# The folder from which the preamble loads inkmorph.sty, or NULL when it
# loads it by its name from where LaTeX runs. By default the folder of the
# installed package, so that nothing is written beside the document; a
# copy where LaTeX runs when the document asks for one
# (inkmorph_knitr_setup(copy = TRUE)) or when the installed folder's path
# cannot be written in a LaTeX file name.
knitr_support_dir <- function() {
  installed <- dirname(latex_support_files()[1])
  if (!isTRUE(knitr_setup_state$copy) && tex_safe_path(installed)) return(installed)
  copied <- copy_support_package(knitr_output_dir())
  if (is.null(copied)) return(if (tex_safe_path(installed)) installed)
  if (nzchar(copied)) copied
}

# A folder that LaTeX reads in \usepackage{<folder>/inkmorph}: an absolute
# path without spaces or TeX's special characters.
tex_safe_path <- function(dir) grepl("^/", dir) && !grepl("[^A-Za-z0-9_./+-]", dir)

# Where copies of the support files go: where knitr writes the document (the folder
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
  if (grepl("^(/|[A-Za-z]:[/\\\\])", out)) apart <- normalizePath(dirname(out), "/", mustWork = FALSE)
  if (!dir.exists(apart) || identical(apart, normalizePath(dir, "/", mustWork = FALSE))) return(NULL)
  if (!tex_safe_path(apart)) return(NULL)
  apart
}

# Copies the support files (latex_support_files()) into `dir` when they
# are not there. A copy that differs (an older version, or one edited by
# hand) is left alone, with a warning (once a session). A folder that cannot be written (a
# read-only document folder) never stops the knit: a warning says so, once
# per folder, and NULL is returned. Else the folder the preamble loads the
# package from: "" when `dir` is where LaTeX runs (the package is loaded
# by its name), `dir` otherwise.
copy_support_package <- function(dir) {
  for (source in latex_support_files()) {
    name <- basename(source)
    target <- file.path(dir, name)
    if (!file.exists(target)) {
      if (!isTRUE(suppressWarnings(file.copy(source, target)))) {
        if (is.null(support_copy_refused[[dir]])) {
          support_copy_refused[[dir]] <- TRUE
          warning(sprintf("cannot copy %s to `%s`: LaTeX will need a copy of `%s` where it runs",
                          name, dir, source), call. = FALSE)
        }
        return(NULL)
      }
    } else if (is.null(support_copy_differs[[target]]) &&
               !identical(unname(tools::md5sum(target)), unname(tools::md5sum(source)))) {
      support_copy_differs[[target]] <- TRUE
      warning(sprintf("`%s` differs from this version's %s (%s) and is left as it is",
                      target, name, source), call. = FALSE)
    }
  }
  latex_runs_in <- knitr::opts_knit$get("output.dir")
  if (is.null(latex_runs_in)) latex_runs_in <- getwd()
  if (identical(normalizePath(dir, "/", mustWork = FALSE), normalizePath(latex_runs_in, "/", mustWork = FALSE))) {
    return("")
  }
  dir
}

# The folders a copy was refused in, and the files that differ from this
# version's, each warned about once in a session.
support_copy_refused <- new.env(parent = emptyenv())
support_copy_differs <- new.env(parent = emptyenv())

#' Converted text for inline use in R Markdown
#'
#' Converts `x` with [to_latex()] and, in a knitr document that renders to
#' LaTeX, returns it in pandoc's raw attribute form
#' (`` `...`{=latex} ``), so that pandoc passes the LaTeX through as it is
#' instead of reading its backslashes as Markdown escapes. Write
#' `` `r latex_inline(name)` `` in the text of the document.
#'
#' The preamble the text needs is registered with knitr, as for
#' [to_latex()], and `inkmorph.sty` is loaded from where the package is
#' installed (see [inkmorph_knitr_setup()] for cached chunks, typed prose
#' and copies of the support files). In a document that renders to another format
#' (HTML, Word), the text is returned as it is, unconverted, since those
#' formats show Unicode themselves. Outside knitr the raw form is returned.
#'
#' @param x A character vector (or factor); its elements are joined with a
#'   space. `NA` is written as `"NA"`, as knitr writes it. `NULL`, an empty
#'   vector and text that converts to nothing give empty text.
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
  if (is.null(x)) x <- character()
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
  # Nothing to write: empty text, not an empty code span (which pandoc
  # would read as two backticks).
  out <- if (nzchar(latex)) raw_latex_code(latex) else ""
  if (requireNamespace("knitr", quietly = TRUE)) return(knitr::asis_output(out))
  structure(out, class = "knit_asis")
}

raw_latex_code <- function(latex) {
  latex <- sub("^[ \t]+", "{\\\\ }", latex)
  latex <- sub("(\\\\[A-Za-z]+) $", "\\1{}", latex)
  latex <- sub("[ \t]+$", "{\\\\ }", latex)
  runs <- gregexpr("`+", latex)[[1]]
  longest <- if (runs[1] > 0) max(attr(runs, "match.length")) else 0L
  fence <- strrep("`", longest + 1L)
  pad <- if (startsWith(latex, "`") || endsWith(latex, "`")) " " else ""
  paste0(fence, pad, latex, pad, fence, "{=latex}")
}
