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
#' @return A character vector of preamble lines, in the order to load them
#'   (empty when the text needs none), or with `details = TRUE` a data frame.
#' @export
#' @examples
#' latex_requirements("caf\u00e9 \u0436 \u1ea5 \u2264")
#' latex_requirements("\u0436\u1ea5", details = TRUE)
#' latex_requirements("Bucure\u0219ti \u2713 \u2500 \u1e17", details = TRUE)
#' latex_requirements("abc")
#' head(latex_requirements("\u0436", inline = TRUE))
latex_requirements <- function(x = character(), file = NULL, from = c("text", "latex", "table", "bibtex"),
                               details = FALSE, inline = FALSE) {
  from_file <- check_text_source(!missing(x), file, required = FALSE)
  from <- rule_index(from, "from")
  check_flag(details, "details")
  check_flag(inline, "inline")
  # The core reads the text once: its distinct characters, in order of
  # first appearance, with the encoding errors of to_latex() and
  # inkmorph_file(); a file is read in blocks.
  read <- if (from_file) {
    check_string(file, "file")
    .Call(C_DistinctCodesFile, native_path(file, "file"))
  } else {
    check_character(x, "x")
    .Call(C_DistinctCodes, x, FALSE)
  }
  codes <- read$code

  tab <- latex_table()
  rows <- tab[tab$code %in% codes, ]
  rows$packages <- row_packages(rows$code)
  req <- row_requirements(rows$block, rows$mode, rows$latex, rows$packages)
  needs <- preamble_needs(rows, req)
  beyond <- beyond_table_requirements(read$stacked, codes[!codes %in% tab$code], from)
  shown <- beyond$rendering
  placeholder <- any(shown$source == "fallback")

  defaults <- default_text_requirements(rows$code, from)

  encodings <- support_encodings[support_encodings %in% c(needs$encoding, beyond$encodings,
                                                          defaults$encodings)]
  # Letters and signs beyond the table are T1 text (\\textcommabelow and the
  # like); compatibility forms (\\textsubscript, spaces) and the
  # placeholder typeset in any encoding, unless a table row they are built
  # from needs T1 (a raised \\ng).
  beyond_t1 <- (shown$mode == "text" & !shown$source %in% c("fallback", "compatibility")) | shown$t1
  fontenc <- if (any(needs$t1) || any(beyond_t1) || length(beyond$encodings)) {
    sprintf("\\usepackage[%s]{fontenc}", paste(c(encodings, "T1"), collapse = ","))
  }
  packages <- unique(c(unlist(needs$packages), beyond$packages, defaults$packages))
  # A rendering beyond the table that writes a command of a script's
  # encoding (\\CYRSCHWA, T4's \\m) in running T1 text needs the default
  # that inkmorph.sty gives that command, as the table's rows do.
  # So does one built from a table row that needs inkmorph.sty (a raised
  # Greek letter).
  shown_needs <- strsplit(shown$package, ",", fixed = TRUE)
  beyond_encoded <- vapply(shown_needs, function(p) any(p %in% support_encodings), logical(1)) |
    shown$support
  support <- if (any(needs$support) || placeholder || any(beyond_encoded)) {
    if (inline) {
      inline_support(data.frame(latex = c(rows$latex, shown$text[beyond_encoded]),
                                stringsAsFactors = FALSE),
                     list(encoding = c(req$encoding, vapply(shown_needs[beyond_encoded], function(p) {
                       c(p[p %in% support_encodings], "")[1]
                     }, ""))), placeholder)
    } else {
      "\\usepackage{inkmorph}"
    }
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
  first_need <- vapply(shown_needs, function(p) c(p, "")[1], "")
  extra <- ifelse(first_need %in% support_encodings, fontenc,
                  ifelse(nzchar(first_need), sprintf("\\usepackage{%s}", first_need),
                         ifelse(shown$source == "fallback", "\\usepackage{inkmorph}",
                                ifelse(shown$mode == "text", "\\usepackage[T1]{fontenc}", NA_character_))))
  out <- data.frame(char = c(rows$char, intToUtf8(shown$code, multiple = TRUE)),
                    code = c(rows$code, shown$code), latex = c(rows$latex, shown$text),
                    mode = c(rows$mode, shown$mode), needs = c(first, extra),
                    stringsAsFactors = FALSE, row.names = NULL)
  out[order(out$code), , drop = FALSE]
}

# What each row needs in the preamble: T1 (a text-mode character beyond
# ASCII, and every script encoding, which T1 follows so that it stays the
# current one; the ASCII rows typeset in LaTeX's default encoding, the
# scripts that inkmorph.sty sets in fonts of its own need none), the script
# encoding current for its text, the packages of its commands beyond those
# that inkmorph.sty replaces (the base packages that the rows name, such
# as amssymb for \\yen, among them), and whether it needs inkmorph.sty (a
# script context other than Latin, or a command that the package defines).
# `rows` holds the table's columns and `packages`, as row_packages() gives.
preamble_needs <- function(rows, req) {
  commands <- text_commands(rows$latex)
  own <- lapply(seq_len(nrow(rows)), function(i) {
    unique(c(setdiff(req$packages[[i]], c("textalpha", "armtex", "kpfonts", "fdsymbol")),
             intersect(rows$packages[[i]], base_packages)))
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

# The support definitions that the text needs, inline: those of its table
# rows, and the placeholder command when a character has no text.
inline_support <- function(rows, req, placeholder) {
  lines <- if (nrow(rows)) support_inline(rows, req) else character()
  if (!placeholder) return(lines)
  sty <- readLines(latex_support_path(), warn = FALSE)
  first <- grep("^\\\\@ifundefined\\{inkmorphunmapped\\}", sty)
  last <- grep("pdfstringdefDisableCommands\\{\\\\def\\\\inkmorphunmapped", sty)
  definition <- sty[seq.int(first[1], last[1])]
  if (length(lines) && lines[length(lines)] == "\\makeatother") {
    c(lines[-length(lines)], definition, "\\makeatother")
  } else {
    c(lines, "\\makeatletter", definition, "\\makeatother")
  }
}

# What the default texts of table rows need (the texts that the text and
# LaTeX input modes write where a row's own text cannot typeset alone or
# prints another glyph): their font encodings and packages, beyond those
# that inkmorph.sty loads itself.
default_text_requirements <- function(codes, from) {
  none <- list(packages = character(), encodings = character())
  if (from == match("table", rule_choices("from")) || !length(codes)) return(none)
  shown <- .Call(C_LatexRendering, as.integer(codes), from, match("ensuremath", rule_choices("math")))
  split_names <- function(x) unique(unlist(strsplit(x[nzchar(x)], ",", fixed = TRUE)))
  list(packages = setdiff(split_names(shown$package), c("textalpha", "armtex", "kpfonts", "fdsymbol")),
       encodings = split_names(shown$encoding))
}

# What the characters without a table row need under `from` (the index of
# its choice): the packages and font encodings of their renderings (the
# package column of the native per-character view), and tipa where the
# text holds two combining marks in a row (`stacked`), since a letter with
# two marks above and no composed row takes one of tipa's paired accents.
# Under the table's own rule such characters pass as they are and need
# nothing. Returns the packages, the encodings, and the rendering rows of
# the characters that are written (not dropped).
beyond_table_requirements <- function(stacked, codes, from) {
  none <- list(packages = character(), encodings = character(),
               rendering = list(code = integer(), text = character(), source = character(),
                                mode = character(), package = character(), t1 = logical(),
                                support = logical()))
  if (from == match("table", rule_choices("from"))) return(none)
  codes <- as.integer(codes[codes > 0x7FL])
  if (!length(codes)) {
    if (stacked) none$packages <- "tipa"
    return(none)
  }
  rendering <- .Call(C_LatexRendering, codes, from, match("ensuremath", rule_choices("math")))
  rendering$code <- codes
  borrowed <- borrowed_row_needs(rendering$rows)
  rendering$package <- rendering_needs(rendering, borrowed)
  needed <- unique(unlist(strsplit(rendering$package[nzchar(rendering$package)], ",", fixed = TRUE)))
  written <- rendering$source != "dropped"
  rendering$t1 <- borrowed$t1
  rendering$support <- borrowed$support
  list(
    packages = unique(c(setdiff(needed, support_encodings), if (stacked) "tipa")),
    encodings = intersect(needed, support_encodings),
    rendering = lapply(rendering[c("code", "text", "source", "mode", "package", "t1", "support")],
                       `[`, written)
  )
}

# What each rendering needs beyond the base preamble: its package column,
# or where that is empty the font encoding of a script command in its text
# (\\CYRSCHWA needs T2A, the hook accent \\h T5) or the package of its math
# alphabet, as the core reads them off the text.
rendering_needs <- function(rendering, borrowed = borrowed_row_needs(rendering$rows)) {
  read <- .Call(C_RenderingContexts, rendering$text)
  encoding <- sub("^.*,", "", read$fontenc)
  needs <- ifelse(nzchar(rendering$package) | encoding == "T1", rendering$package, encoding)
  # The math alphabets that the kernel lacks.
  needs <- ifelse(nzchar(needs) | !nzchar(read$alphabet), needs, read$alphabet)
  # Besides: the font encodings that the unit names, and what the table
  # rows that the text is built from need (the Greek letter of a
  # superscript beta needs LGR, the Cyrillic base of a decomposition X2).
  split_needs <- function(x) strsplit(x, ", ?")
  own <- split_needs(needs)
  named <- if (is.null(rendering$encoding)) rep(list(character()), length(needs)) else
    split_needs(rendering$encoding)
  vapply(seq_along(needs), function(i) {
    all <- unique(c(own[[i]], named[[i]], borrowed$needs[[i]]))
    paste(all[nzchar(all) & all != "T1"], collapse = ",")
  }, "")
}

# What the table rows that renderings are built from need (the base of a
# decomposition, the target of a compatibility form, as the `rows` column
# of the native per-character view lists them), as preamble_needs() gives
# it for the rows themselves. `rows`: a list with one integer vector per
# rendering. Returns per rendering whether a row needs T1, the script
# encodings and packages of the rows, and whether a row needs
# inkmorph.sty.
borrowed_row_needs <- function(rows) {
  n <- length(rows)
  out <- list(t1 = logical(n), needs = rep(list(character()), n), support = logical(n))
  used <- unique(unlist(rows))
  if (!length(used)) return(out)
  tab <- latex_table()
  tab <- tab[tab$code %in% used, ]
  tab$packages <- row_packages(tab$code)
  needs <- preamble_needs(tab, row_requirements(tab$block, tab$mode, tab$latex, tab$packages))
  for (i in which(lengths(rows) > 0L)) {
    at <- match(rows[[i]], tab$code)
    at <- at[!is.na(at)]
    encodings <- needs$encoding[at]
    out$t1[i] <- any(needs$t1[at])
    out$needs[[i]] <- unique(c(encodings[encodings %in% support_encodings], unlist(needs$packages[at])))
    out$support[i] <- any(needs$support[at])
  }
  out
}
