#' The preamble that converted text needs
#'
#' Finds the characters of `x` (or of a file) and returns the preamble
#' lines under which [to_latex()]'s conversion of the same text, with the
#' same `from`, compiles with pdfLaTeX: the font encodings of their scripts,
#' the packages their commands come from (those of the table's rows, and
#' for characters beyond the table the package that [latex_rendering()]
#' names, such as tipa, pifont or pmboxdraw), and the support package
#' `inkmorph.sty` (see [latex_support_path()]), which lets every script's
#' commands work in running text and defines the placeholder
#' `\inkmorphunmapped` of characters without a text. Characters that pass
#' as themselves add nothing. Paste the lines above `\begin{document}`.
#'
#' Under `math = "bare"` the math-mode texts (such as `"\\leq "`) still
#' need math mode around them. Hebrew, Georgian and Armenian have no
#' pdfLaTeX font in Debian's TeX Live: `inkmorph.sty` prints their code
#' points in boxes.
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
#'   default), `"latex"` or `"table"`. Under `"table"` only the table's rows
#'   count, since every other character passes as it is.
#' @param details When `TRUE`, return a data frame with one row per
#'   converted character instead: `char`, `code`, `latex`, `mode` and
#'   `needs` (the preamble line that the character needs beyond T1). For a
#'   character without a table row, `latex` is the text that the
#'   conversion writes for it alone.
#' @return A character vector of preamble lines, in the order to load them,
#'   or with `details = TRUE` a data frame.
#' @export
#' @examples
#' latex_requirements("caf\u00e9 \u0436 \u1ea5 \u2264")
#' latex_requirements("\u0436\u1ea5", details = TRUE)
#' latex_requirements("Bucure\u0219ti \u2713 \u2500 \u1e17", details = TRUE)
latex_requirements <- function(x = character(), file = NULL, from = c("text", "latex", "table"),
                               details = FALSE) {
  from_file <- check_text_source(!missing(x), file, required = FALSE)
  from <- choice_code(from, from_choices, from_codes, "from")
  check_flag(details, "details")
  if (from_file) {
    check_string(file, "file")
    sequence <- file_codes(path.expand(file), distinct = FALSE)
  } else {
    check_character(x, "x")
    sequence <- text_codes(x, distinct = FALSE)
  }
  codes <- unique(sequence)

  tab <- latex_table()
  rows <- tab[tab$code %in% codes, ]
  req <- row_requirements(rows$block, rows$mode, rows$latex)
  beyond <- beyond_table_requirements(sequence, codes[!codes %in% tab$code], from)

  encodings <- support_encodings[support_encodings %in% c(req$encoding, beyond$encodings)]
  fontenc <- sprintf("\\usepackage[%s]{fontenc}", paste(c(encodings, "T1"), collapse = ","))
  # inkmorph.sty loads textalpha, boxes Armenian, and takes the signs of
  # kpfonts and fdsymbol from their fonts without the packages' switch of
  # every font of the document.
  own <- lapply(req$packages, setdiff, c("textalpha", "armtex", "kpfonts", "fdsymbol"))
  packages <- unique(c(unlist(own), beyond$packages))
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
  shown <- beyond$rendering
  extra_needs <- ifelse(shown$package %in% support_encodings, fontenc,
                        ifelse(nzchar(shown$package), sprintf("\\usepackage{%s}", shown$package),
                               ifelse(shown$source == "fallback", "\\usepackage{inkmorph}",
                                      ifelse(shown$mode == "math", "\\usepackage{amsmath,amssymb,mathtools}",
                                             "\\usepackage[T1]{fontenc}"))))
  out <- data.frame(char = c(rows$char, intToUtf8(shown$code, multiple = TRUE)),
                    code = c(rows$code, shown$code), latex = c(rows$latex, shown$text),
                    mode = c(rows$mode, shown$mode), needs = c(needs, extra_needs),
                    stringsAsFactors = FALSE, row.names = NULL)
  out[order(out$code), , drop = FALSE]
}

# What the characters without a table row need under `from` (a code of
# from_codes): the packages and font encodings of their renderings (the
# package column of the native per-character view), and tipa where two
# combining marks follow each other, since a letter with two marks above
# and no composed row takes one of tipa's paired accents. Under the
# table's own rule such characters pass as they are and need nothing.
# Returns the packages, the encodings, and the rendering rows of the
# characters that are written (not dropped).
beyond_table_requirements <- function(sequence, codes, from) {
  none <- list(packages = character(), encodings = character(),
               rendering = list(code = integer(), text = character(), source = character(),
                                mode = character(), package = character()))
  if (from == match("table", from_codes)) return(none)
  codes <- as.integer(codes[codes > 0x7FL])
  marks <- sequence >= 0x300L & sequence <= 0x36FL
  stacked <- any(marks[-1L] & marks[-length(marks)])
  if (!length(codes)) {
    if (stacked) none$packages <- "tipa"
    return(none)
  }
  rendering <- .Call(C_LatexRendering, codes, from, match("ensuremath", math_codes))
  rendering$code <- codes
  rendering$package <- rendering_needs(rendering)
  needed <- unique(rendering$package[nzchar(rendering$package)])
  written <- rendering$source != "dropped"
  list(
    packages = unique(c(setdiff(needed, support_encodings), if (stacked) "tipa")),
    encodings = intersect(needed, support_encodings),
    rendering = lapply(rendering[c("code", "text", "source", "mode", "package")], `[`, written)
  )
}

# What each rendering needs beyond the base preamble: its package column,
# or where that is empty the font encoding of a script command in its text
# (\\CYRSCHWA needs T2A, the hook accent \\h T5), read off the text as for
# the table's rows.
rendering_needs <- function(rendering) {
  block <- ifelse(grepl("\\\\(CYR|cyr)[A-Za-z]", rendering$text), "Cyrillic", "")
  encoding <- row_requirements(block, rendering$mode, rendering$text)$encoding
  ifelse(nzchar(rendering$package) | encoding == "T1", rendering$package, encoding)
}

# The code points of a character vector, read as to_latex() reads it:
# marked UTF-8 and "bytes" strings (and native ones in a UTF-8 session) as
# UTF-8, checked before anything translates them; NA skipped.
text_codes <- function(x, distinct = TRUE) {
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
  # A 0 between elements keeps the marks of one from following the last
  # letter of the one before.
  codes <- unlist(lapply(enc2utf8(text), function(t) c(utf8ToInt(t), 0L)))
  codes <- codes[codes != 0L | !distinct]
  if (distinct) unique(codes) else codes
}

# The code points of a UTF-8 file. U+0000 has no row, and R strings cannot
# hold it, so it is dropped before decoding.
file_codes <- function(path, distinct = TRUE) {
  if (!file.exists(path)) abort_file(path, "ENOENT", "No such file or directory")
  if (dir.exists(path)) abort_file(path, "EISDIR", "Is a directory", "read")
  if (file.access(path, 4L) != 0L) abort_file(path, "EACCES", "Permission denied")
  con <- file(path, "rb")
  on.exit(close(con))
  chunks <- list()
  repeat {
    chunk <- readBin(con, "raw", 1048576L)
    if (!length(chunk)) break
    chunks[[length(chunks) + 1L]] <- chunk
  }
  bytes <- unlist(chunks, use.names = FALSE)
  if (is.null(bytes)) return(integer())
  nul <- bytes == as.raw(0L)
  # A NUL stands in for a line end while checking: both are ASCII, so the
  # sequences around it stay as they are.
  checked <- bytes
  checked[nul] <- as.raw(0x0AL)
  if (!validUTF8(rawToChar(checked))) {
    ints <- as.integer(bytes)
    at <- utf8_fault(ints)
    line <- 1 + sum(ints[seq_len(at - 1L)] == 0x0AL)
    abort_inkmorph(
      sprintf("invalid UTF-8 in '%s' at byte %.0f (line %.0f)", path, at, line),
      "inkmorph_error_encoding",
      element = NA_integer_, byte = as.double(at), line = line, path = path
    )
  }
  text <- rawToChar(bytes[!nul])
  Encoding(text) <- "UTF-8"
  codes <- utf8ToInt(text)
  if (distinct) unique(codes) else codes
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
