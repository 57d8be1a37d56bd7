#' The preamble that converted text needs
#'
#' Finds the characters of `x` (or of a file) that the table converts and
#' returns the preamble lines under which their LaTeX texts compile with
#' pdfLaTeX, and only those: the font encodings of their scripts, the
#' packages their commands come from, and the support package
#' `inkmorph.sty` (see [latex_support_path()]) where a character needs it.
#' Text that converts to itself (plain ASCII) needs nothing. Paste the lines
#' above `\\begin{document}`.
#'
#' Math-mode texts (such as `"\\leq "`) still need math mode around them.
#' Hebrew letters and points are set in the fonts of TeX Live's cjhebrew,
#' right to left; the Hebrew accents, Georgian and Armenian have no pdfLaTeX
#' font in Debian's TeX Live, and `inkmorph.sty` prints their code points in
#' boxes.
#'
#' @param x A character vector of text (UTF-8 or native encoding).
#' @param file Instead of `x`, the path of a UTF-8 text file.
#' @param details When `TRUE`, return a data frame with one row per
#'   converted character instead: `char`, `code`, `latex`, `mode` and
#'   `needs` (the first preamble line that the character needs, `NA` for
#'   none).
#' @param inline When `TRUE`, the support definitions that the text needs
#'   come as preamble lines of their own, between `\\makeatletter` and
#'   `\\makeatother`, instead of `\\usepackage{inkmorph}`: a document that
#'   uses them stands alone as one file (for a journal or arXiv). Under
#'   hyperref they also give bookmarks the characters of the text's commands.
#' @return A character vector of preamble lines, in the order to load them
#'   (empty when the text needs none), or with `details = TRUE` a data frame.
#' @export
#' @examples
#' latex_requirements("caf\u00e9 \u0436 \u1ea5 \u2264")
#' latex_requirements("\u0436\u1ea5", details = TRUE)
#' latex_requirements("abc")
#' head(latex_requirements("\u0436", inline = TRUE))
latex_requirements <- function(x = character(), file = NULL, details = FALSE, inline = FALSE) {
  if (!is.null(file)) {
    if (!is.character(file) || length(file) != 1L || is.na(file)) {
      abort_inkmorph("`file` must be a single path", "inkmorph_error_argument")
    }
    if (!file.exists(file)) {
      abort_inkmorph(sprintf("cannot read `%s`", file), "inkmorph_error_file")
    }
    x <- readLines(file, encoding = "UTF-8", warn = FALSE)
  }
  if (!is.character(x)) {
    abort_inkmorph("`x` must be a character vector", "inkmorph_error_argument")
  }
  if (!is.logical(details) || length(details) != 1L || is.na(details)) {
    abort_inkmorph("`details` must be TRUE or FALSE", "inkmorph_error_argument")
  }
  if (!is.logical(inline) || length(inline) != 1L || is.na(inline)) {
    abort_inkmorph("`inline` must be TRUE or FALSE", "inkmorph_error_argument")
  }
  text <- enc2utf8(x[!is.na(x)])
  if (!all(validUTF8(text))) abort_inkmorph("`x` is not valid UTF-8", "inkmorph_error_encoding")
  codes <- unlist(lapply(text, utf8ToInt))

  tab <- latex_table()
  rows <- tab[tab$code %in% codes, ]
  req <- row_requirements(rows$block, rows$mode, rows$latex)
  needs <- preamble_needs(rows, req)

  encodings <- support_encodings[support_encodings %in% needs$encoding]
  fontenc <- if (any(needs$t1)) {
    sprintf("\\usepackage[%s]{fontenc}", paste(c(encodings, "T1"), collapse = ","))
  }
  packages <- unique(unlist(needs$packages))
  support <- if (any(needs$support)) {
    if (inline) support_inline(rows, req) else "\\usepackage{inkmorph}"
  }
  lines <- c(
    fontenc,
    # athnum works only beside babel's Greek.
    if ("athnum" %in% packages) "\\usepackage[greek,english]{babel}",
    if (length(packages)) sprintf("\\usepackage{%s}", packages),
    support
  )
  if (!details) return(as.character(lines))

  # The first line that each character needs, NA for none.
  first <- ifelse(needs$t1, ifelse(needs$encoding %in% support_encodings, fontenc,
                                   "\\usepackage[T1]{fontenc}"), NA_character_)
  with_package <- lengths(needs$packages) > 0L
  first[with_package] <- sprintf("\\usepackage{%s}", vapply(needs$packages[with_package], `[`, "", 1L))
  first[is.na(first) & needs$support] <- "\\usepackage{inkmorph}"
  data.frame(char = rows$char, code = rows$code, latex = rows$latex, mode = rows$mode,
             needs = first, stringsAsFactors = FALSE, row.names = NULL)
}

# Math commands of the table that the LaTeX kernel lacks, by the package
# that defines them (the others come from inkmorph.sty), and two that the
# kernel builds from parts, which a reader copies out of the PDF as other
# characters, where amssymb has the sign itself.
math_command_packages <- c(
  yen = "amssymb", digamma = "amssymb", backprime = "amssymb",
  rightleftharpoons = "amssymb", angle = "amssymb",
  dashcolon = "mathtools", coloneqq = "mathtools", eqqcolon = "mathtools", Coloneqq = "mathtools"
)

# What each row needs in the preamble: T1 (a text-mode character beyond
# ASCII, and every script encoding, which T1 follows so that it stays the
# current one; the ASCII rows typeset in LaTeX's default encoding, the
# scripts that inkmorph.sty sets in fonts of its own need none), the script
# encoding current for its text, the packages of its commands beyond those
# that inkmorph.sty replaces, and whether it needs inkmorph.sty (a script
# context other than Latin, or a command that the package defines).
preamble_needs <- function(rows, req) {
  commands <- text_commands(rows$latex)
  own <- lapply(seq_len(nrow(rows)), function(i) {
    math <- unname(math_command_packages[commands[[i]][commands[[i]] %in% names(math_command_packages)]])
    unique(c(setdiff(req$packages[[i]], c("textalpha", "armtex", "kpfonts", "fdsymbol")), math))
  })
  defined <- support_defined_commands()
  support <- req$context != "latin" |
    vapply(commands, function(words) any(words %in% defined), logical(1))
  # LaTeX's default encoding draws \\_ as a rule, with no text to copy.
  t1 <- (rows$mode == "text" & (rows$code >= 128L | rows$latex == "\\_") &
           !req$context %in% placeholder_contexts) |
    req$encoding %in% support_encodings
  list(t1 = t1,
       encoding = req$encoding, packages = own, support = support)
}
