# The predicates by name, from the package's own list of classes.
predicate_names <- paste0("is_", inkmorph:::char_class_names)
predicates <- sapply(predicate_names, getExportedValue, ns = "inkmorph", simplify = FALSE)

# All thirteen answers for `x`: a logical matrix, one column per predicate.
classify_all <- function(x) {
  do.call(cbind, lapply(predicates, function(f) f(x)))
}

# The answers computed one element at a time. A call with a single element
# decodes it through the C library's multibyte conversion; a long vector is
# answered through the per-call shortcuts. So this is the reference that a
# long vector must match.
classify_each <- function(x) {
  do.call(cbind, lapply(predicates, function(f) vapply(x, f, NA, USE.NAMES = FALSE)))
}

# Holds that every predicate answers a long vector built from `x` exactly
# as it answers each element alone: one classified by the calling thread,
# and one long enough to be split among worker threads (three of them, and
# none, where the vector is classified in the calling thread alone).
expect_paths_agree <- function(x) {
  reference <- classify_each(x)
  long <- rep_len(seq_along(x), max(1000L, length(x)))
  expect_identical(classify_all(x[long]), reference[long, , drop = FALSE])
  longer <- rep_len(seq_along(x), 70000L)
  for (threads in c(3L, 0L)) {
    withr::local_options(inkmorph.threads = threads)
    expect_identical(classify_all(x[longer]), reference[longer, , drop = FALSE])
  }
}

# Runs the calling test under a Latin-1 character-type locale, restored when
# the test ends; skips when the machine has none.
local_latin1_ctype <- function(.local_envir = parent.frame()) {
  old <- Sys.getlocale("LC_CTYPE")
  for (locale in c("en_US.ISO-8859-1", "en_US.iso88591", "de_DE.ISO-8859-1", "en_US")) {
    if (nzchar(suppressWarnings(Sys.setlocale("LC_CTYPE", locale)))) {
      if (isTRUE(l10n_info()[["Latin-1"]])) {
        withr::defer(Sys.setlocale("LC_CTYPE", old), envir = .local_envir)
        return(invisible(locale))
      }
      Sys.setlocale("LC_CTYPE", old)
    }
  }
  testthat::skip(paste(
    "no Latin-1 locale on this machine;",
    "Debian's `locales` package makes one with",
    "`localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1`"
  ))
}

# Elements that take every way through the decoding: ASCII, UTF-8 of one to
# four bytes, text marked Latin-1 (translated in a UTF-8 session), UTF-8
# in unmarked bytes (native text, never translated), and bytes that are no
# valid UTF-8 (a lone continuation byte, a truncated sequence, an overlong
# form, a surrogate, values above U+10FFFF).
mixed_fixture <- function() {
  utf8 <- c(
    "", "A", "z", "0", "9", " ", "\t", "~", "Abc", "1st", "\u00e9t\u00e9", "\u00c9",
    "\u00b5", "\u00a0", "\u00ff", "\u03a9", "\u03c9", "\u0416", "\u0436", "\u05d0",
    "\u0665", "\u0e01", "\u10d0", "\u2028", "\u3000", "\u6f22", "\ufffd", "\uffff",
    "\U0001d400", "\U0001f600", "\U0010ffff"
  )
  latin1 <- iconv(c("\u00e9", "\u00c9t\u00e9", "\u00b5", "\u00a0", "a\u00ff"), "UTF-8", "latin1")
  native <- c("\xc3\xa9t\xc3\xa9", "\xce\xa9", "\xd0\x96", "\xe6\xbc\xa2", "\xf0\x9d\x90\x80")
  invalid <- c(
    "\x80", "\xbf", "\xc3", "\xc3(", "\xe9", "\xe9abc", "\xe2\x82", "\xc0\xaf", "\xc1\xbf",
    "\xe0\x80\xaf", "\xed\xa0\x80", "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
    "\xf8\x88\x80\x80\x80", "\xfe", "\xff", "a\xff"
  )
  stopifnot(all(Encoding(latin1[-5]) == "latin1"))
  c(utf8, latin1, native, invalid, NA)
}
