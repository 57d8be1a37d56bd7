#' The support files of the preamble
#'
#' Every file that the preamble of [latex_requirements()] loads from this
#' package: `inkmorph.sty` and the files it reads beside it (such as
#' `inkmorph-pu.def`, the Unicode characters of bookmarks and other PDF
#' strings under hyperref). Either copy them beside the document
#' (`dir = "."`), or leave them where they are and put their folder on
#' `TEXINPUTS`:
#'
#' ```sh
#' TEXINPUTS="$(Rscript -e 'cat(dirname(inkmorph::latex_support_files()[1]))'):" pdflatex doc.tex
#' ```
#'
#' @param dir `NULL` (the default) to return the paths of the installed
#'   files; else a folder (created if needed) into which the files are
#'   copied. `~` is expanded.
#' @param overwrite When copying, whether to replace files of the same
#'   names in `dir`.
#' @return The absolute paths of the files: of the installed files, or,
#'   with `dir`, of the copies (invisibly). `inkmorph.sty` comes first.
#' @seealso [latex_support_path()], the path of `inkmorph.sty` alone.
#' @export
#' @examples
#' basename(latex_support_files())
#' copied <- latex_support_files(tempdir())
#' file.exists(copied)
latex_support_files <- function(dir = NULL, overwrite = TRUE) {
  check_flag(overwrite, "overwrite")
  root <- dirname(latex_support_path())
  # The installed package's own LaTeX files: inkmorph.sty first, then the
  # files it reads (inkmorph-*.def and the like), by name.
  names <- list.files(root, pattern = "^inkmorph([-.][A-Za-z0-9-]+)*[.](sty|def|cfg|tex)$")
  names <- c("inkmorph.sty", sort(setdiff(names, "inkmorph.sty")))
  installed <- file.path(normalizePath(root, "/"), names)
  if (is.null(dir)) return(installed)

  check_string(dir, "dir")
  target <- native_path(dir, "dir")
  if (!dir.exists(target) && !dir.create(target, recursive = TRUE, showWarnings = FALSE)) {
    abort_inkmorph(sprintf("File error: cannot create the folder '%s'", target), "inkmorph_error_file",
                   path = target, errno = NA_integer_)
  }
  copies <- file.path(normalizePath(target, "/"), names)
  done <- file.copy(installed, copies, overwrite = overwrite)
  refused <- !done & (overwrite | !file.exists(copies))
  if (any(refused)) {
    abort_inkmorph(sprintf("File error: cannot copy '%s' to '%s'", names[refused][1], target),
                   "inkmorph_error_file", path = copies[refused][1], errno = NA_integer_)
  }
  invisible(copies)
}
