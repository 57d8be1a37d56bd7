#' Convert whole strings to LaTeX
#'
#' Converts every character of every element of `x` to LaTeX source that
#' compiles with pdfLaTeX in running text, under the preamble that
#' [latex_requirements()] returns for the same text. This is the conversion
#' that [inkmorph_file()] applies to a file, so the two give the same bytes
#' for the same text and settings.
#'
#' @section What the input is (`from`):
#' \describe{
#'   \item{`"text"` (the default)}{Plain text: every character typesets as
#'     itself, and what a reader copies out of the PDF is what was typed.
#'     The LaTeX specials are escaped (`\` becomes `\textbackslash{}`,
#'     `{` becomes `\{`, `%` becomes `\%`, ...), ASCII characters print as
#'     typed (`/`, `*` and `|` stay those characters), and the ASCII pairs
#'     that TeX's fonts join into another glyph (`--`, `---`, ``` `` ```,
#'     `''`, `` !` ``, `` ?` ``, `,,`, `<<`, `>>`) are broken up with `{}` so that
#'     they print as typed. Text from data cannot inject LaTeX.}
#'   \item{`"latex"`}{LaTeX source (a `.tex` or `.bib` file, a string that
#'     already holds markup): every ASCII character passes through untouched
#'     and only the characters above U+007F are converted, so braces,
#'     commands, `@` and `=` stay as they are. Each converted character
#'     is written for where it stands in the input: bare inside the input's
#'     own math (`$...$`, `$$...$$`, `\(...\)`, `\[...\]`,
#'     `\ensuremath{...}`; a text-mode text in `\mbox{}`), parted by a
#'     space from a control word that it would otherwise lengthen
#'     (`\o` before `fi`), as one group after a control symbol (`\'`),
#'     and as its own bytes in comments and in the raw arguments of
#'     `\url`, `\path`, `\href` and `\verb`.}
#'   \item{`"bibtex"`}{LaTeX source for a `.bib` file or field: as
#'     `"latex"`, and every converted character (a letter with its
#'     combining marks included) is written as one brace group, `{\'e}`,
#'     `{\textalpha}`, `{\ensuremath{\leq}}`, with its math delimiters
#'     inside the group. BibTeX takes such a group as one letter, so the
#'     case changes of a style (a title lowercased by `plain`), `purify$`
#'     for sorting and the abbreviation of first names neither split it nor
#'     change the command's name (`\H{O}` lowered to `\h{O}` is another
#'     letter). ASCII stays untouched, and the closing brace ends a control
#'     word, so `spaces` has nothing to do.}
#'   \item{`"table"`}{The built-in table's own rule, byte for byte: each
#'     character with a row becomes the row's text (as [inkmorph()] returns
#'     it), every other character stays as it is. Left at their defaults,
#'     `math`, `spaces` and `fallback` then take the table's settings
#'     (`"bare"`, `"bare"`, `"keep"`), so the result holds exactly the bytes
#'     that the table gives; given explicitly, they still apply.}
#' }
#'
#' @section Beyond the table:
#' Under `"text"`, `"latex"` and `"bibtex"`, a letter followed by combining marks is
#' taken as one unit: its composed form is looked up first (so a decomposed
#' `"e\u0301"` becomes the `\'e` of é), and otherwise the marks become text
#' accents on the letter, innermost first (`\d{t}` for ṭ). A character
#' without a row is written, where it can be, by its Unicode data: its
#' canonical decomposition, its compatibility form (superscripts and
#' subscripts, double-struck letters such as `\mathbb{R}`, ligatures, the
#' Unicode spaces), or a short list of frequent letters and symbols that
#' TeX Live can typeset (Romanian ș and ț, box drawing, check marks, ...).
#' A form that would be written through letters that pdfLaTeX cannot set
#' with Debian's TeX Live (the Armenian ligatures U+0587 and U+FB13 to
#' U+FB17: there is no Armenian font for it) takes the fallback instead.
#' Invisible format characters (the bidirectional marks and embeddings
#' U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069, the word joiner
#' U+2060, the byte order mark U+FEFF) have no glyph and are dropped.
#' [latex_rendering()] shows what any character becomes and why.
#'
#' @section What happens to the rest (`fallback`):
#' A character that still has no LaTeX text is handled by `fallback`:
#' \describe{
#'   \item{`"placeholder"` (the default)}{writes `\inkmorphunmapped{XXXX}`
#'     (its code point in hexadecimal), a command of the support package
#'     `inkmorph.sty` that prints `U+XXXX` in a small box. A document can
#'     redefine it after loading the package, for example under XeLaTeX:
#'     `\renewcommand*\inkmorphunmapped[1]{\symbol{"#1}}`.}
#'   \item{`"keep"`}{writes the character as it is (for XeLaTeX and
#'     LuaLaTeX, whose fonts may have it).}
#'   \item{`"drop"`}{writes nothing for it.}
#'   \item{`"error"`}{stops with an error of class `inkmorph_error_unmapped`
#'     whose fields `element`, `code` (the code point), `byte` and `line`
#'     say where (see [inkmorph_conditions]); nothing is returned.}
#' }
#' [unmapped()] lists the characters that the fallback acts on.
#'
#' @section Encoding:
#' Elements are read as UTF-8 whatever their declared encoding (strings
#' marked `"latin1"` or in the native encoding are translated first;
#' `"bytes"` strings are taken as UTF-8 bytes). An element that is not valid
#' UTF-8 is an error of class `inkmorph_error_encoding` that names the
#' element and the byte position (counted from 1) of the faulty sequence
#' (see [inkmorph_conditions] for its fields). The choices of `from`,
#' `math`, `spaces` and `fallback` may be abbreviated, as [match.arg()]
#' takes them: `math = "ens"`.
#' In a session whose native encoding is not UTF-8 (such as a C locale),
#' native strings are translated from that encoding, and one that is not
#' valid in it (UTF-8 bytes read by [readLines()] without
#' `encoding = "UTF-8"`) is the same error, naming the element, instead of
#' R's `"<xx>"` escapes converted as text. `"bytes"` strings are always
#' read as UTF-8.
#'
#' An element whose conversion would pass R's limit on the length of a
#' string (2^31 - 1 bytes) is an error of class `inkmorph_error_size`
#' (field `element`), raised as soon as the output passes the limit rather
#' than after building all of it.
#'
#' @section Threads:
#' An element of a megabyte or more is converted by worker threads, cut
#' into chunks where lines begin, with the same result as from one thread;
#' the option `inkmorph.threads` sets how many (see [inkmorph_file()]).
#'
#' @param x A character vector.
#' @param from What `x` holds: `"text"` (the default), `"latex"`,
#'   `"table"` or `"bibtex"`; see the section below.
#' @param math How the texts of math-mode characters (such as
#'   `"\\leq "`) are written: `"ensuremath"` (the default) wraps each run
#'   of consecutive math-mode characters in one `\ensuremath{...}`, so that
#'   it typesets in running text and in math alike; `"dollar"` wraps each
#'   run in `$...$`; `"bare"` writes the texts as they stand, for text that
#'   goes inside math mode.
#' @param spaces What happens to the word spaces and line ends after a text
#'   that ends in a control word and the one space that terminates it
#'   (such as `"\\textnu "` for the Greek nu). TeX skips every space and a
#'   line end after a control word, so two words can run together in the
#'   typeset result. `"keep"` (the default) writes `"{}"` in place of that
#'   terminating space whenever a space, tab, CR or LF follows in the
#'   input, so that the word space or line end survives. It does the same
#'   at the end of each element (or file), where what follows is not known:
#'   converted lines joined by [writeLines()] or [paste()] keep their breaks
#'   too. Nothing else changes. Inside a math run of `math = "ensuremath"`
#'   or `"dollar"` the closing brace or dollar already ends the control
#'   word, so texts there are left as they are. `"bare"` writes the texts
#'   as they stand.
#' @param fallback What is written for a character that has no LaTeX text:
#'   `"placeholder"` (the default), `"keep"`, `"drop"` or `"error"`; see the
#'   section below.
#' @return A character vector of the same length as `x`, with its names,
#'   dim and dimnames. `NA` stays `NA`. Results that hold non-ASCII
#'   characters are marked as UTF-8.
#' @seealso [inkmorph()] for one character, [inkmorph_file()] for files,
#'   [latex_requirements()] for the preamble, [latex_rendering()] for what
#'   each character becomes.
#' @export
#' @examples
#' to_latex("Caf\u00e9 \u2264 5 \u20ac")
#' to_latex(c(a = "C:\\temp", b = NA, c = "\\section{Intro}"))
#' to_latex("Cafe\u0301 Bucure\u0219ti H\u2082O \u211d")
#' latex_requirements("Bucure\u0219ti H\u2082O \u211d")
#'
#' # LaTeX input: only the characters above U+007F change.
#' to_latex("@book{k1911, title = {\u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1}}", from = "latex")
#'
#' # A .bib field: each converted character in braces, for BibTeX.
#' to_latex("title = {\u0141\u00f3d\u017a \u2264 \u0150}", from = "bibtex")
#'
#' # The table's exact bytes, as inkmorph() gives them character by character.
#' to_latex("Caf\u00e9 \u2264 5", from = "table")
#'
#' # A character without a LaTeX text: a placeholder, or your choice.
#' to_latex("\u4e2d", fallback = "placeholder")
#' to_latex("\u4e2d", fallback = "keep")
#' try(to_latex(c("ok", "\u4e2d"), fallback = "error"))
to_latex <- function(x, from = c("text", "latex", "table", "bibtex"), math = c("ensuremath", "bare", "dollar"),
                     spaces = c("keep", "bare"), fallback = c("placeholder", "keep", "drop", "error")) {
  if (is_text_container(x)) {
    return(to_latex_container(x, from = from, math = math, spaces = spaces, fallback = fallback))
  }
  knitr_note_text(x)
  check_character(x, "x")
  codes <- conversion_codes(from, math, spaces, fallback)
  .Call(C_ToLatex, x, codes$from, codes$math, codes$spaces, codes$fallback, conversion_threads())
}
