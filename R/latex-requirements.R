#' The preamble that converted text needs
#'
#' Finds the characters of `x` (or of a file) that the table converts and
#' returns the preamble lines under which their LaTeX texts compile with
#' pdfLaTeX, and only those: the font encodings of their scripts, the
#' packages their commands come from, and the support package
#' `inkmorph.sty` (see [latex_support_path()]) where a character needs it.
#' Text that converts to itself (plain ASCII) needs nothing. Paste the lines
#' above `\begin{document}`.
#'
#' Math-mode texts (such as `"\\leq "`) still need math mode around them.
#' Hebrew letters and points are set in the fonts of TeX Live's cjhebrew,
#' right to left; the Hebrew accents, Georgian and Armenian have no pdfLaTeX
#' font in Debian's TeX Live, and `inkmorph.sty` prints their code points in
#' boxes.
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
#' @param details When `TRUE`, return a data frame with one row per
#'   converted character instead: `char`, `code`, `latex`, `mode` and
#'   `needs` (the first preamble line that the character needs, `NA` for
#'   none).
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
#' latex_requirements("abc")
#' head(latex_requirements("\u0436", inline = TRUE))
latex_requirements <- function(x = character(), file = NULL, details = FALSE, inline = FALSE) {
  from_file <- check_text_source(!missing(x), file, required = FALSE)
  check_flag(details, "details")
  check_flag(inline, "inline")
  if (from_file) {
    check_string(file, "file")
    codes <- text_codes(read_utf8_file(file))
  } else {
    check_character(x, "x")
    # The encoding errors of to_latex(), element and byte named, in every
    # session encoding.
    .Call(C_Unmapped, x)
    codes <- text_codes(x)
  }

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

# The code points of a character vector, read as to_latex() reads it:
# marked UTF-8 and "bytes" strings (and native ones in a UTF-8 session) as
# UTF-8, checked before anything translates them; NA skipped.
text_codes <- function(x) {
  encoding <- Encoding(x)
  as_utf8 <- encoding %in% c("UTF-8", "bytes") | (encoding == "unknown" & isTRUE(l10n_info()[["UTF-8"]]))
  bad <- which(as_utf8 & !is.na(x) & !validUTF8(x))
  if (length(bad)) {
    bytes <- as.integer(charToRaw(x[bad[1]]))
    at <- utf8_fault(bytes)
    line <- 1 + sum(bytes[seq_len(at - 1L)] == 0x0AL)
    abort_inkmorph(
      sprintf("invalid UTF-8 in element %d of `x` at byte %d (line %.0f)", bad[1], at, line),
      "inkmorph_error_encoding",
      element = bad[1], byte = as.double(at), line = line, path = NA_character_
    )
  }
  keep <- !is.na(x)
  text <- x[keep]
  utf8 <- text[as_utf8[keep]]
  Encoding(utf8) <- "UTF-8"
  text[as_utf8[keep]] <- utf8
  unique(unlist(lapply(enc2utf8(text), utf8ToInt)))
}

# The position of the first byte of the first sequence in `bytes` (an
# integer vector) that is not UTF-8, or 0 when all of it is: a lead byte
# that starts no sequence, a continuation byte out of place, a sequence cut
# short, an overlong form, a surrogate or a value above U+10FFFF. Only the
# bytes above 0x7F are looked at one by one.
utf8_fault <- function(bytes) {
  n <- length(bytes)
  next_start <- 1L
  for (i in which(bytes >= 0x80L)) {
    if (i < next_start) next
    b <- bytes[i]
    if (b >= 0xC2L && b <= 0xDFL) {
      len <- 2L; low <- 0x80L; high <- 0xBFL
    } else if (b >= 0xE0L && b <= 0xEFL) {
      len <- 3L
      low <- if (b == 0xE0L) 0xA0L else 0x80L
      high <- if (b == 0xEDL) 0x9FL else 0xBFL
    } else if (b >= 0xF0L && b <= 0xF4L) {
      len <- 4L
      low <- if (b == 0xF0L) 0x90L else 0x80L
      high <- if (b == 0xF4L) 0x8FL else 0xBFL
    } else {
      return(i)
    }
    if (i + len - 1L > n) return(i)
    second <- bytes[i + 1L]
    if (second < low || second > high) return(i)
    rest <- bytes[seq.int(i + 1L, length.out = len - 1L)]
    if (any(rest < 0x80L | rest > 0xBFL)) return(i)
    next_start <- i + len
  }
  0L
}
