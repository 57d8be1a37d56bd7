#' The preamble that converted text needs
#'
#' Finds the characters of `x` (or of a file) that the table converts and
#' returns the preamble lines under which their LaTeX texts compile with
#' pdfLaTeX: the font encodings of their scripts, the packages their
#' commands come from, and the support package `inkmorph.sty` (see
#' [latex_support_path()]), which lets every script's commands work in
#' running text. Paste the lines above `\\begin{document}`.
#'
#' Math-mode texts (such as `"\\leq "`) still need math mode around them.
#' Hebrew, Georgian and Armenian have no pdfLaTeX font in Debian's TeX
#' Live: `inkmorph.sty` prints their code points in boxes.
#'
#' @param x A character vector of text (UTF-8 or native encoding).
#' @param file Instead of `x`, the path of a UTF-8 text file.
#' @param details When `TRUE`, return a data frame with one row per
#'   converted character instead: `char`, `code`, `latex`, `mode` and
#'   `needs` (the preamble line that the character needs beyond T1).
#' @return A character vector of preamble lines, in the order to load them,
#'   or with `details = TRUE` a data frame.
#' @export
#' @examples
#' latex_requirements("caf\u00e9 \u0436 \u1ea5 \u2264")
#' latex_requirements("\u0436\u1ea5", details = TRUE)
latex_requirements <- function(x = character(), file = NULL, details = FALSE) {
  if (!is.null(file)) {
    if (!is.character(file) || length(file) != 1L || is.na(file)) {
      abort_inkmorph("`file` must be a single path", "inkmorph_error_argument")
    }
    x <- read_utf8_file(file)
  }
  if (!is.character(x)) {
    abort_inkmorph("`x` must be a character vector", "inkmorph_error_argument")
  }
  if (!is.logical(details) || length(details) != 1L || is.na(details)) {
    abort_inkmorph("`details` must be TRUE or FALSE", "inkmorph_error_argument")
  }
  # The encoding errors of to_latex(), element and byte named.
  .Call(C_Unmapped, x)
  text <- enc2utf8(x[!is.na(x)])
  codes <- unlist(lapply(text, utf8ToInt))

  tab <- latex_table()
  rows <- tab[tab$code %in% codes, ]
  req <- row_requirements(rows$block, rows$mode, rows$latex)

  encodings <- support_encodings[support_encodings %in% req$encoding]
  fontenc <- sprintf("\\usepackage[%s]{fontenc}", paste(c(encodings, "T1"), collapse = ","))
  # inkmorph.sty loads textalpha, boxes Armenian, and takes the signs of
  # kpfonts and fdsymbol from their fonts without the packages' switch of
  # every font of the document.
  own <- lapply(req$packages, setdiff, c("textalpha", "armtex", "kpfonts", "fdsymbol"))
  packages <- unique(unlist(own))
  lines <- c(
    fontenc,
    "\\usepackage{textcomp}",
    "\\usepackage{amsmath,amssymb,mathtools}",
    # athnum works only beside babel's Greek.
    if ("athnum" %in% packages) "\\usepackage[greek,english]{babel}",
    if (length(packages)) sprintf("\\usepackage{%s}", packages),
    "\\usepackage{inkmorph}"
  )
  if (!details) return(lines)

  needs <- ifelse(req$encoding %in% support_encodings, fontenc,
                  ifelse(req$context %in% c(placeholder_contexts, "greek"),
                         "\\usepackage{inkmorph}", NA_character_))
  with_package <- lengths(own) > 0L
  needs[with_package] <- sprintf("\\usepackage{%s}", vapply(own[with_package], `[`, "", 1L))
  needs[is.na(needs) & rows$mode == "math"] <- "\\usepackage{amsmath,amssymb,mathtools}"
  needs[is.na(needs)] <- "\\usepackage[T1]{fontenc}"
  data.frame(char = rows$char, code = rows$code, latex = rows$latex, mode = rows$mode,
             needs = needs, stringsAsFactors = FALSE, row.names = NULL)
}
