#' The preamble that converted text needs
#'
#' Finds the characters of `x` (or of a file) and returns the preamble
#' lines under which [to_latex()]'s conversion of the same text, with the
#' same `from`, compiles with pdfLaTeX, and only those: the font encodings
#' of their scripts, the packages their commands come from (those of the
#' table's rows, and for characters beyond the table the package that
#' [latex_rendering()] names, such as tipa, pifont or pmboxdraw), and the
#' support package `inkmorph.sty` (see [latex_support_path()]) where a
#' character needs it, which also defines the placeholder
#' `\inkmorphunmapped` of characters without a text. Text that converts to
#' itself (plain ASCII) needs nothing. Paste the lines above
#' `\begin{document}`.
#'
#' Under `math = "bare"` the math-mode texts (such as `"\\leq "`) still
#' need math mode around them. Hebrew letters and points are set in the
#' fonts of TeX Live's cjhebrew, right to left; the Hebrew accents, Georgian
#' and Armenian have no pdfLaTeX font in Debian's TeX Live, and
#' `inkmorph.sty` prints their code points in boxes.
#'
#' Under `engine = "xelatex"` or `"lualatex"` the lines are those of
#' fontspec, for [to_latex()]'s conversion with the same engine, and never
#' fontenc, inputenc or `inkmorph.sty`: `\usepackage{fontspec}`, Noto Serif
#' as the main font (Latin, Greek, Cyrillic, Vietnamese), a font for each
#' other script present (Noto Serif Hebrew, Noto Naskh Arabic, Noto Serif
#' Thai, Noto Serif Georgian, Noto Serif Armenian) and for other symbols
#' (Noto Sans Math, Noto Sans Symbols, Noto Sans Symbols2, DejaVu Sans),
#' unicode-math with Latin Modern Math where a character goes to math, and
#' a definition of `\inkmorphunmapped` where no font has a character. Each
#' character is given to the first of those fonts that covers it, as read
#' off the font files. XeLaTeX switches fonts by XeTeX's character classes
#' and sets a Hebrew or Arabic run right to left (TeX--XeT), across the
#' spaces between its words; LuaLaTeX uses babel, with `english` as the
#' main language, `\babelprovide[onchar=ids fonts]` for each script of a
#' language and `bidi=basic` where Hebrew or Arabic occur, and luaotfload's
#' fallback for the symbol fonts. The fonts come with Debian's
#' fonts-noto-core, fonts-dejavu-core and fonts-lmodern (TeX Live ships
#' Latin Modern Math as lm-math). The option `inkmorph.engine` sets the
#' engine when `engine` is left at its default.
#'
#' Text is read as [to_latex()] reads it (for `x`) and as [inkmorph_file()]
#' reads a file; `NA` elements are skipped. Bytes that are not UTF-8 are an
#' error of class `inkmorph_error_encoding`, a file that cannot be read one
#' of class `inkmorph_error_file` (see [inkmorph_conditions]).
#'
#' @param x A character vector of text (UTF-8 or native encoding).
#' @param file Instead of `x`, the path of a UTF-8 text file. `~` is
#'   expanded. Give at most one of `x` and `file`; with neither, the lines
#'   that every converted text needs.
#' @param from What the text is, as for [to_latex()]: `"text"` (the
#'   default), `"latex"`, `"table"` or `"bibtex"` (which needs what
#'   `"latex"` needs). Under `"table"` only the table's rows count, since
#'   every other character passes as it is.
#' @param details When `TRUE`, return a data frame with one row per
#'   converted character instead: `char`, `code`, `latex`, `mode` and
#'   `needs` (the first preamble line that the character needs, `NA` for
#'   none). For a character without a table row, `latex` is the text that
#'   the conversion writes for it alone.
#' @param inline When `TRUE`, the support definitions that the text needs
#'   come as preamble lines of their own, between `\makeatletter` and
#'   `\makeatother`, instead of `\usepackage{inkmorph}`: a document that
#'   uses them stands alone as one file (for a journal or arXiv). Under
#'   hyperref they also give bookmarks the characters of the text's commands.
#' @param typed When `TRUE`, the text is to be typed into the document as
#'   UTF-8 (prose, pandoc's output, a `.bib` for biber) rather than
#'   converted: `\usepackage{inkmorph}` is among the lines whenever a
#'   character is beyond ASCII, since its declarations of typed characters
#'   are what prints them (see [latex_support_path()]). Not with `inline`:
#'   those declarations come with the package file only. Under a Unicode
#'   engine typed text needs the same lines as converted text.
#' @param engine The TeX engine: `"pdflatex"` (the default), `"xelatex"` or
#'   `"lualatex"`; see the details.
#' @return A character vector of preamble lines, in the order to load them
#'   (empty when the text needs none), or with `details = TRUE` a data frame.
#' @export
#' @examples
#' latex_requirements("caf\u00e9 \u0436 \u1ea5 \u2264")
#' latex_requirements("\u0436\u1ea5", details = TRUE)
#' latex_requirements("Bucure\u0219ti \u2713 \u2500 \u1e17", details = TRUE)
#' latex_requirements("abc")
#' head(latex_requirements("\u0436", inline = TRUE))
#' latex_requirements("x \u2264 y", typed = TRUE)
#' latex_requirements("caf\u00e9 \u0436 \u2264 \u05e9\u05dc\u05d5\u05dd", engine = "lualatex")
latex_requirements <- function(x = character(), file = NULL, from = c("text", "latex", "table", "bibtex"),
                               details = FALSE, inline = FALSE, typed = FALSE,
                               engine = c("pdflatex", "xelatex", "lualatex")) {
  from_file <- check_text_source(!missing(x), file, required = FALSE)
  from <- rule_index(from, "from")
  engine <- engine_index(engine, from)
  check_flag(details, "details")
  check_flag(inline, "inline")
  check_flag(typed, "typed")
  if (typed && inline) abort_argument("typed", "FALSE when `inline` is TRUE", typed, scalar = TRUE)
  # The core reads the text once: its distinct characters, in order of
  # first appearance, with the encoding errors of to_latex() and
  # inkmorph_file(); a file is read in blocks. It then decides what they
  # need: the preamble lines, in order, and each character's first one.
  read <- if (from_file) {
    check_string(file, "file")
    .Call(C_DistinctCodesFile, native_path(file, "file"))
  } else {
    check_character(x, "x")
    .Call(C_DistinctCodes, x, FALSE)
  }
  need <- .Call(C_TextRequirements, read$code, read$stacked, from, match("ensuremath", rule_choices("math")), engine)
  lines <- need$lines
  if (inline && need$support) {
    inside <- need$for_support
    # What the conversion writes for each character too: a text of the
    # package's own (\inkmorphhyphen for U+2010) needs its definition.
    shown <- .Call(C_LatexRendering, need$code, from, match("ensuremath", rule_choices("math")))$text
    lines <- c(lines[-length(lines)],
               inline_support(data.frame(latex = c(need$latex[inside], shown), stringsAsFactors = FALSE),
                              list(encoding = need$support_encoding[inside]), need$placeholder,
                              spans = "\\usepackage{accsupp}" %in% lines))
  }
  # A Unicode engine reads typed UTF-8 itself, with the same fonts.
  if (typed && engine == 1L) lines <- typed_requirements(lines, read$code)
  if (!details) return(lines)

  # The core lists the table's rows first, then the characters beyond it;
  # the frame shows them in code order, its row names keeping the core's.
  out <- data.frame(char = intToUtf8(need$code, multiple = TRUE), code = need$code, latex = need$latex,
                    mode = need$mode, needs = need$needs,
                    stringsAsFactors = FALSE, row.names = NULL)
  out[order(out$code), , drop = FALSE]
}
