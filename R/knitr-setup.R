#' Set up a knitr document for inkmorph
#'
#' One call in the setup chunk of an R Markdown (or other knitr) document
#' that renders to LaTeX:
#'
#' ````
#' ```{r setup, include = FALSE}
#' inkmorph::inkmorph_knitr_setup()
#' ```
#' ````
#'
#' It registers the preamble for the whole document: for the text that
#' [to_latex()] and [latex_inline()] convert (as they do without it), for
#' the prose typed into the document's source, which pandoc hands to LaTeX
#' as UTF-8 (`inkmorph.sty` is loaded whenever the source holds a character
#' beyond ASCII), and, at the end of the knit, once for all of them, with
#' the support package last. The preamble of a cached chunk is saved with
#' its cache and comes back when knitr reads the chunk from the cache, so a
#' document with `cache = TRUE` renders the same the second time. (Without
#' the setup the preamble of each cached chunk comes back too, but only
#' the setup merges those of several chunks into one at the end, which a
#' document whose cached chunks convert different scripts needs.)
#'
#' `inkmorph.sty` and the files it reads are loaded from where the package
#' is installed (`\usepackage{<folder>/inkmorph}`): nothing is written into
#' the document's folder. With `copy = TRUE` they are copied where LaTeX
#' runs instead (for a `.tex` file that must compile elsewhere; see also
#' [latex_support_files()] and `latex_requirements(inline = TRUE)`).
#'
#' Outside a knit, or in a document that does not render to LaTeX, it does
#' nothing.
#'
#' @param copy When `TRUE`, copy the support files where LaTeX runs rather
#'   than load them from the installed package.
#' @return `TRUE` (invisibly) when the document was set up, `FALSE` when
#'   no LaTeX knit is in progress.
#' @seealso [to_latex()], [latex_inline()]; `vignette("inkmorph")`.
#' @export
#' @examples
#' inkmorph_knitr_setup()  # FALSE outside knitr
inkmorph_knitr_setup <- function(copy = FALSE) {
  check_flag(copy, "copy")
  if (!knitr_latex_output()) return(invisible(FALSE))
  knitr_setup_state$copy <- copy
  knitr_install_hooks()
  codes <- knitr_source_codes()
  knitr_register_codes(codes, typed = any(codes > 127L))
  invisible(TRUE)
}

# What the setup of the document in progress asked for (`copy`).
knitr_setup_state <- new.env(parent = emptyenv())

# The characters of the document's source, typed prose and code alike.
knitr_source_codes <- function() {
  input <- tryCatch(knitr::current_input(dir = TRUE), error = function(e) NULL)
  if (!is.character(input) || length(input) != 1L || !file.exists(input)) return(integer())
  tryCatch(.Call(C_DistinctCodesFile, native_path(input, "input"))$code,
           inkmorph_error = function(e) integer())
}

# Saves the preamble registered so far with the cache of the chunk being
# evaluated, when it is cached: knitr keeps the object named
# `.<hash>_meta` with the chunk's cache and adds it to the document's
# metadata when it reads the chunk from the cache instead of running it.
# The object may already hold another package's entries (knitr writes
# there the metadata of a printed `knit_asis`), which are kept.
knitr_cache_dependencies <- function(dependencies, options = knitr::opts_current$get()) {
  hash <- options$hash
  if (is.null(hash) || !isTRUE(options$cache > 0)) return(invisible(FALSE))
  name <- sprintf(".%s_meta", hash)
  env <- knitr::knit_global()
  saved <- get0(name, envir = env, inherits = FALSE)
  saved <- if (is.list(saved)) saved[!is_inkmorph_meta(saved)] else list()
  assign(name, c(saved, dependencies), envir = env)
  invisible(TRUE)
}

# The hooks of a set-up document: after each chunk, its preamble goes into
# its cache once more, in case a printed knit_asis has replaced the saved
# metadata since; at the end of the knit, the entries of every chunk
# (those read back from the cache among them) become one preamble, the
# support package last. The document hook then puts back the one it
# wraps.
knitr_install_hooks <- function() {
  knitr::knit_hooks$set(inkmorph.cache = function(before, options, ...) {
    if (!before) {
      meta <- knitr::knit_meta(class = NULL, clean = FALSE)
      ours <- meta[is_inkmorph_meta(meta)]
      if (length(ours)) knitr_cache_dependencies(ours, options)
    }
    NULL
  })
  knitr::opts_chunk$set(inkmorph.cache = TRUE)
  document <- knitr::knit_hooks$get("document")
  if (isTRUE(attr(document, knitr_meta_mark))) return(invisible())
  hook <- function(x) {
    knitr::knit_hooks$set(document = document)
    meta <- knitr::knit_meta(class = NULL, clean = FALSE)
    if (any(is_inkmorph_meta(meta))) knitr_register_codes(cache = FALSE)
    knitr_setup_state$copy <- NULL
    document(x)
  }
  attr(hook, knitr_meta_mark) <- TRUE
  knitr::knit_hooks$set(document = hook)
  invisible()
}
