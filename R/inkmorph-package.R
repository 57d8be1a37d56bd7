#' inkmorph: Unicode text to LaTeX, and character classes
#'
#' `inkmorph` turns Unicode text into LaTeX source for pdfLaTeX, with a
#' built-in table that maps each of 1908 characters to its LaTeX text, and
#' classifies characters.
#'
#' @section Converting:
#' * [to_latex()] converts every character of a character vector.
#' * [inkmorph_file()] converts a UTF-8 file, streaming, and replaces the
#'   output only when the whole conversion has succeeded.
#' * [inkmorph()] converts one character.
#'
#' @section Preparing a document:
#' * [latex_requirements()] gives the preamble lines that converted text
#'   needs.
#' * [latex_support_files()] lists (or copies) the support files that those
#'   lines load, `inkmorph.sty` first; [latex_support_path()] locates
#'   `inkmorph.sty` alone.
#' * [unmapped()] lists the characters that have no row and stay as they
#'   are.
#' * [latex_table()] returns the whole table as a data frame.
#'
#' @section Classifying:
#' [is_alnum()], [is_alpha()], [is_ascii()], [is_blank()], [is_cntrl()],
#' [is_digit()], [is_graph()], [is_lower()], [is_print()], [is_punct()],
#' [is_space()], [is_upper()] and [is_xdigit()] tell whether the first
#' character of each string is in a character class (see [char_classes]).
#'
#' @section Knitr, R Markdown and tables:
#' * [to_latex()] also converts the text columns of a data frame, and
#'   factors; inside a knitr document it registers the preamble it needs.
#' * [inkmorph_knitr_setup()], called in the setup chunk, registers the
#'   preamble for typed prose too and keeps it across knitr's cache.
#' * [latex_inline()] writes converted text inline in R Markdown.
#' * [latex_rendering()] shows what each character becomes and why.
#' * [texlive_packages()] names the TeX Live packages a preamble needs.
#'
#' @section Errors:
#' Every error is a classed condition with fields; see
#' [inkmorph_conditions].
#'
#' @keywords internal
#' @name inkmorph-package
#' @aliases inkmorph-package
#' @useDynLib inkmorph, .registration = TRUE, .fixes = "C_"
NULL
