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
#' @section One text per character:
#' Under `"text"` (in every setting of `math` and `spaces`) and `"bibtex"`,
#' no two characters of different NFC forms are written as the same text,
#' and no character other than ASCII is written as ASCII, so that the text
#' can be read back. Where the table gives two characters one text, one of
#' them has a text of its own that prints the same glyph: the micro sign
#' `\inkmorphmicro{}` (the Greek mu keeps `\textmu`), the Latin open e, phi
#' and upsilon tipa's `\textipa{E}`, `\textipa{F}`, `\textipa{U}`, the CJK
#' angle brackets `\textlangle{}` and `\textrangle{}`, and commands of
#' `inkmorph.sty` (`\inkmorphhyphen{}` for U+2010, `\inkmorphminus` for the
#' minus sign, `\inkmorphhorizontalbar{}`, `\inkmorphapostrophe{}`,
#' `\inkmorphfi{}` for the ligature U+FB01, ...).
#' The table's exact texts (`from = "table"`, [inkmorph()]) stay as they
#' are and are shared by these characters: U+2010 and U+2212 with `-`,
#' U+2024 with `.`, U+2025 with `..`, U+203C with `!!`, U+204E with `*`'s
#' `\textasteriskcentered`, U+2044 with `/`'s `\textfractionsolidus`,
#' U+066A with `\%`, the Arabic comma, semicolon and question mark and the
#' Arabic and Persian digits with their ASCII forms, µ and μ (`\textmu`),
#' U+0384 and U+1FFD (`\'\textcompwordmark`), ᾽ and ᾿, ه and ە (`\ha`), U+05A2 and
#' U+05AA, ⟨ and 〈, ⟩ and 〉, ⋿ and 𝖤 (`\mathsf{E}`), U+0337 and U+0338
#' (`\not`), U+20DD and ◯, ― and —, U+20D8 to U+20DA and ◦
#' (`\textopenbullet`), × and ⨯, ⊢ and ⊦. `tools/one-to-one-check.R` lists
#' any text that the conversion writes for two characters.
#' @section Copying and searching the PDF:
#' Under `"text"` and `"latex"`, a character whose LaTeX text prints glyphs
#' that do not read back out of a PDF as the character (an accent built
#' from parts, a math symbol, a subscript, a letter whose glyph is named
#' after another character) is written as `\inkmorphchar{HEX}{text}`, HEX
#' its code point. `inkmorph.sty` draws the text inside a PDF `/ActualText`
#' span that carries the character (with the accsupp package, which
#' [latex_requirements()] lists), so that copying, searching and screen
#' readers give the character; `\usepackage[noactualtext]{inkmorph}`
#' draws the text alone. The placeholder `\inkmorphunmapped{XXXX}`
#' copies as U+XXXX. `"bibtex"` writes no spans. A text whose last glyph
#' would form a ligature with the next one (`>>`, `<<`, `''`, an en dash
#' before a hyphen) ends in `{}`.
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
#' @section XeLaTeX and LuaLaTeX (`engine`):
#' Under `engine = "xelatex"` or `"lualatex"` every character that a font
#' of [latex_requirements()]'s preamble for the same engine prints is
#' written as itself, in UTF-8. ASCII is written as for pdfLaTeX (TeX's
#' specials escaped under `"text"`), except that plain text's double quote
#' becomes `\textquotedbl{}` and its tilde `\textasciitilde{}` (fontspec's
#' TeX ligatures would print `"` as a closing quote), and that under
#' LuaLaTeX a pair such as `--` is parted by `\kern0pt` (LuaTeX's
#' ligatures pass over `{}`). A character whose row is a math-mode one
#' (such as U+2264 and U+2200) goes into the math run, `\ensuremath{...}`,
#' where unicode-math's font prints it; below U+2000 (letters such as the
#' dotless i and the Greek capitals, signs such as the plus-minus sign,
#' combining marks) it stays text.
#' A character that no font of that preamble covers (CJK, for example)
#' takes the fallback, and invisible format characters are dropped, as
#' under pdfLaTeX. `from = "table"` writes the table's pdfLaTeX commands
#' byte for byte and takes no Unicode engine (an error of class
#' `inkmorph_error_argument`).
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
#' @section Typed text and bibliographies:
#' Text need not be converted to reach a pdfLaTeX document: `inkmorph.sty`
#' declares every character beyond ASCII that `to_latex()` prints, with the
#' text `to_latex()` writes for it, for pdfLaTeX's UTF-8 input, so that
#' prose typed into the document, pandoc's output and the names in biber's
#' `.bbl` print as converted text does (the package option `notyped` turns
#' this off). Take their preamble from [latex_requirements()] with
#' `typed = TRUE`. For biblatex with biber, keep the `.bib` in UTF-8 as it
#' is: biber decodes LaTeX macros back into characters, not always the
#' right ones, and sorts UTF-8 names with the Unicode collation. For BibTeX,
#' convert the `.bib` with `from = "bibtex"` ([inkmorph_file()]); BibTeX
#' sorts names by their ASCII letters, so Greek, Cyrillic and Hebrew names
#' come first, and Hebrew letters, each in its own brace group, print left
#' to right.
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
#' @param engine The TeX engine the text is for: `"pdflatex"` (the default),
#'   `"xelatex"` or `"lualatex"`; see the section below. Left at its
#'   default, the option `inkmorph.engine` decides, and while knitr renders
#'   a document, the engine of its output format (`latex_engine:`).
#' @param ligatures Whether the ASCII quotes, hyphens and commas of plain
#'   text print as typed (`"break"`, the default: `` `` `` stays two grave
#'   accents, `--` two hyphens) or are left to TeX's typography (`"tex"`:
#'   `` `` `` and `''` become curly quotes, `--` and `---` dashes, `,,` a
#'   low double quote, as in text written for LaTeX). Only `from = "text"`
#'   reads it; LaTeX input keeps its ASCII anyway.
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
#'
#' # For XeLaTeX: what its fonts print goes out as itself.
#' to_latex("Caf\u00e9 \u2264 5 \u20ac, \u05e9\u05dc\u05d5\u05dd", engine = "xelatex")
to_latex <- function(x, from = c("text", "latex", "table", "bibtex"), math = c("ensuremath", "bare", "dollar"),
                     spaces = c("keep", "bare"), fallback = c("placeholder", "keep", "drop", "error"),
                     engine = c("pdflatex", "xelatex", "lualatex"), ligatures = c("break", "tex")) {
  if (is_text_container(x)) {
    return(to_latex_container(x, from = from, math = math, spaces = spaces, fallback = fallback, engine = engine,
                              ligatures = ligatures))
  }
  codes <- conversion_codes(from, math, spaces, fallback, engine, ligatures)
  knitr_note_text(x, codes$engine)
  check_character(x, "x")
  .Call(C_ToLatex, x, codes$from, codes$math, codes$spaces, codes$fallback, codes$engine, codes$ligatures,
        conversion_threads())
}
