# Whether the default conversion writes one text per character: every
# character the package can write (a table row, an extra row, a
# decomposition or compatibility form, ASCII), converted alone in each
# setting of `math` and `spaces`, under `from = "text"` and "bibtex",
# grouped by the text it becomes. tools/one-to-one-check.R prints the same
# list.

# Every code point that the default conversion writes as some text (not
# dropped, not the fallback), as one-character strings.
writable_chars <- function() {
  codes <- c(0x20:0x7E, 0xA0:0xD7FF, 0xE000:0xFFFD, 0x10000:0x10FFFD)
  chars <- intToUtf8(codes, multiple = TRUE)
  source <- inkmorph::latex_rendering(chars)$source
  chars[!source %in% c("fallback", "dropped")]
}

# The settings of `from`, `math` and `spaces` that must be one-to-one.
one_to_one_settings <- function() {
  expand.grid(from = c("text", "bibtex"), math = inkmorph:::rule_choices("math"),
              spaces = inkmorph:::rule_choices("spaces"), stringsAsFactors = FALSE)
}

# The texts that stand for more than one character (after NFC) in one
# setting: one row per shared text, with the characters as "U+XXXX"
# joined by " ". A non-ASCII character written as plain ASCII that the
# same setting writes for an ASCII string ("-" for U+2010, ".." for U+2025)
# is listed with that string. Under "bibtex" the brace group around each
# character is left out, as a reader of the field leaves it out.
shared_texts <- function(chars = writable_chars(), settings = one_to_one_settings()) {
  nfc <- utf8::utf8_normalize(chars)
  ascii <- intToUtf8(0x20:0x7E, multiple = TRUE)
  rows <- lapply(seq_len(nrow(settings)), function(k) {
    s <- settings[k, ]
    convert <- function(x, from) inkmorph::to_latex(x, from = from, math = s$math, spaces = s$spaces)
    unbraced <- function(x) if (s$from == "bibtex") sub("^\\{(.*)\\}$", "\\1", x) else x
    # Under "bibtex" ASCII is the field's own LaTeX, not text.
    from_chars <- if (s$from == "bibtex") first_code(chars) > 0x7E else rep(TRUE, length(chars))
    text <- unbraced(convert(chars[from_chars], s$from))
    who <- nfc[from_chars]
    # ASCII as plain text: what a reader takes each printable ASCII
    # character, and each ASCII text that converts to itself, to stand for.
    plain <- text[!grepl("[^\x20-\x7E]", text) & first_code(chars[from_chars]) > 0x7E]
    plain <- plain[convert(plain, "text") == plain]
    text <- c(text, convert(ascii, "text"), plain)
    who <- c(who, ascii, plain)
    groups <- tapply(who, text, function(g) sort(unique(g)), simplify = FALSE)
    groups <- groups[lengths(groups) > 1L]
    if (!length(groups)) return(NULL)
    data.frame(from = s$from, math = s$math, spaces = s$spaces, latex = names(groups),
               chars = vapply(groups, code_labels, ""), row.names = NULL, stringsAsFactors = FALSE)
  })
  out <- do.call(rbind, rows)
  if (is.null(out)) {
    out <- data.frame(from = character(), math = character(), spaces = character(), latex = character(),
                      chars = character(), stringsAsFactors = FALSE)
  }
  out
}

first_code <- function(x) vapply(x, function(ch) utf8ToInt(ch)[1], 0L, USE.NAMES = FALSE)

# Strings as their code points: "U+2010" for one character, "U+002E+002E"
# for an ASCII string of two.
code_labels <- function(strings) {
  paste(vapply(strings, function(s) paste0("U+", paste(sprintf("%04X", utf8ToInt(s)), collapse = "+")), ""),
        collapse = " ")
}
