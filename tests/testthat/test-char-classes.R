# The codes from 0 to 127 that each predicate accepts in the POSIX locale.
posix_members <- list(
  is_alnum = c(48:57, 65:90, 97:122),
  is_alpha = c(65:90, 97:122),
  is_ascii = 0:127,
  is_blank = c(9, 32),
  is_cntrl = c(0:31, 127),
  is_digit = 48:57,
  is_graph = 33:126,
  is_lower = 97:122,
  is_print = 32:126,
  is_punct = c(33:47, 58:64, 91:96, 123:126),
  is_space = c(9:13, 32),
  is_upper = 65:90,
  is_xdigit = c(48:57, 65:70, 97:102)
)

# One element per code from 0 to 127; code 0 is the empty string.
ascii_elements <- c("", vapply(1:127, intToUtf8, ""))

test_that("in the POSIX locale every predicate follows the table for codes 0 to 127", {
  local_c_ctype()
  expected <- vapply(posix_members, function(codes) 0:127 %in% codes, logical(128))
  expect_identical(classify_each(ascii_elements), expected)
  expect_identical(classify_all(ascii_elements), expected)
  expect_paths_agree(ascii_elements)
})

# Flags in the order of `predicate_names`:
#           alnum alpha ascii blank cntrl digit graph lower print punct space upper xdigit
edge_cases <- list(
  list("",    "0010100000000", "empty element: code 0"),
  list(NA_character_, "1110001010010", "NA is the letter N"),
  list("Abc", "1110001010011", "upper-case first, then lower case"),
  list("abc", "1110001110001", "lower-case first"),
  list("1ab", "1010011010001", "digit first, then letters"),
  list("\tx", "0011100000100", "horizontal tab first"),
  list(" x",  "0011000010100", "space first"),
  list("F",   "1110001010011", "F is a hex digit"),
  list("f",   "1110001110001", "f is a hex digit"),
  list("G",   "1110001010010", "G is no hex digit"),
  list("g",   "1110001110000", "g is no hex digit"),
  list("/",   "0010001011000", "just below the digits"),
  list(":",   "0010001011000", "just above the digits"),
  list("\x7f", "0010100000000", "DEL")
)

test_that("edge cases answer as their first character in the POSIX locale", {
  local_c_ctype()
  x <- vapply(edge_cases, `[[`, "", 1)
  expected <- t(vapply(edge_cases, function(case) {
    strsplit(case[[2]], "")[[1]] == "1"
  }, logical(13)))
  dimnames(expected) <- list(NULL, predicate_names)
  for (i in seq_along(edge_cases)) {
    expect_identical(classify_each(x[i]), expected[i, , drop = FALSE], label = edge_cases[[i]][[3]])
  }
  expect_identical(classify_all(x), expected)
  expect_paths_agree(x)
})

test_that("results hold only TRUE and FALSE, have the length of x and no attributes", {
  local_c_ctype()
  for (f in predicates) {
    expect_identical(f(character()), logical())
    expect_identical(f(c(first = "A", second = NA)), unname(f(c("A", NA))))
  }
  # A TRUE is R's own TRUE (1), for an element of each class alone and in a
  # long vector.
  for (name in predicate_names) {
    member <- ascii_elements[[posix_members[[name]][[1]] + 1]]
    expect_identical(predicates[[name]](member), TRUE, label = name)
    expect_identical(predicates[[name]](rep(member, 100)), rep(TRUE, 100), label = name)
  }
  expect_false(anyNA(classify_all(rep(c("A", "", NA, "\u00e9", "\xff"), 30))))
})

test_that("an empty element after a non-empty one decodes to 0, not to the one before", {
  local_c_ctype()
  for (x in list(c("A", ""), rep(c("A", ""), 100))) {
    expect_identical(is_cntrl(x), rep(c(FALSE, TRUE), length(x) / 2))
    expect_identical(is_upper(x), rep(c(TRUE, FALSE), length(x) / 2))
  }
  # And an undecodable element after a letter is U+FFFD, not that letter.
  local_utf8_ctype()
  for (x in list(c("A", "\xff"), rep(c("A", "\xff"), 100))) {
    expect_identical(is_upper(x), rep(c(TRUE, FALSE), length(x) / 2))
    expect_identical(is_punct(x), rep(c(FALSE, TRUE), length(x) / 2))
  }
})

test_that("is_digit and is_ascii are the same fixed tests in every locale", {
  x <- c("0", "9", "/", ":", "", "A", "\x7f", "\u0665", "\u00e9", "\u03a9", "\U0001d7ce")
  digit <- c(TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE)
  local_utf8_ctype()
  expect_identical(is_digit(x), digit)
  expect_identical(is_ascii(x), c(rep(TRUE, 7), rep(FALSE, 4)))
  # Beyond 127 in a UTF-8 locale: every code from U+0080 to U+FFFF and a
  # sample above, against the codes R itself sees.
  codes <- c(128:55295, 57344:65535, seq(65536, 1114111, by = 97))
  beyond <- intToUtf8(codes, multiple = TRUE)
  expect_false(any(is_ascii(beyond)))
  expect_false(any(is_digit(beyond)))
  # In the C locale, R spells characters beyond ASCII as "<U+....>", which
  # starts with an ASCII character, and raw bytes are no ASCII.
  local_c_ctype()
  expect_identical(is_digit(x), digit)
  expect_identical(is_ascii(c("\xe9", "\x80", "\u00e9")), c(FALSE, FALSE, TRUE))
})

test_that("a non-character argument is an error that names it", {
  for (f in predicates) {
    for (bad in list(1, NULL, TRUE, factor("a"), list("a"))) {
      expect_error(f(bad), class = "inkmorph_error_argument", regexp = "`x` must be a character vector")
    }
  }
  expect_error(is_alpha(1:3), "^`x` must be a character vector, not an integer vector$")
  expect_error(.Call("is_alpha", 1:3, PACKAGE = "inkmorph"),
               "^`x` must be a character vector, not an integer vector$", class = "inkmorph_error_argument")
})

test_that("a UTF-8 locale classifies the character itself", {
  local_utf8_ctype()
  expect_identical(is_alpha(c("A", "", NA, "\u00e9", "1")), c(TRUE, FALSE, TRUE, TRUE, FALSE))
  x <- c("\u00e9", "\u00c9", "\u03a9", "\u03c9", "\u0416", "\u0436", "\U0001d400", "\u3000", "\u2028")
  expect_identical(is_alpha(x), c(rep(TRUE, 7), FALSE, FALSE))
  expect_identical(is_upper(x), c(FALSE, TRUE, TRUE, FALSE, TRUE, FALSE, TRUE, FALSE, FALSE))
  expect_identical(is_lower(x), c(TRUE, FALSE, FALSE, TRUE, FALSE, TRUE, FALSE, FALSE, FALSE))
  expect_identical(is_space(x), c(rep(FALSE, 7), TRUE, TRUE))
  expect_identical(is_blank(x), c(rep(FALSE, 7), TRUE, FALSE))
  expect_identical(is_ascii(x), rep(FALSE, 9))
})

test_that("in a UTF-8 locale the answers agree with R's regular expressions", {
  local_utf8_ctype()
  # Every code of the Basic Multilingual Plane but the surrogates, and a
  # sample of the planes above, each followed by more text.
  codes <- c(1:55295, 57344:65535, seq(65536, 1114111, by = 97))
  x <- paste0(intToUtf8(codes, multiple = TRUE), "x")
  classes <- c(
    is_alnum = "alnum", is_alpha = "alpha", is_blank = "blank", is_cntrl = "cntrl",
    is_graph = "graph", is_lower = "lower", is_print = "print", is_punct = "punct",
    is_space = "space", is_upper = "upper", is_xdigit = "xdigit"
  )
  for (name in names(classes)) {
    regex <- grepl(sprintf("^[[:%s:]]", classes[[name]]), x)
    expect_identical(predicates[[name]](x), regex, label = name)
  }
  expect_identical(is_ascii(x), codes <= 127)
  expect_identical(is_digit(x), codes >= 48 & codes <= 57)
})

test_that("long vectors agree with one element at a time, in the C locale", {
  local_c_ctype()
  x <- mixed_fixture()
  expect_paths_agree(x)
  # What R's translation makes of characters beyond ASCII, and raw bytes.
  expect_identical(is_punct(c("\u00e9", "\U0001d400")), c(TRUE, TRUE))
  expect_false(any(classify_all(c("\xe9", "\x80", "\xff"))[, -c(3, 6)]))
})

test_that("long vectors agree with one element at a time, in a UTF-8 locale", {
  local_utf8_ctype()
  expect_paths_agree(mixed_fixture())
  codes <- c(128:55295, 57344:65535, seq(65536, 1114111, by = 997))
  expect_paths_agree(intToUtf8(codes, multiple = TRUE))
})

test_that("long vectors agree with one element at a time, in a Latin-1 locale", {
  local_latin1_ctype()
  x <- mixed_fixture()
  expect_paths_agree(x)
  # Every byte as a native Latin-1 text of its own.
  bytes <- vapply(as.raw(1:255), rawToChar, "")
  expect_paths_agree(bytes)
  # Latin-1 letters are letters there, whether marked UTF-8, marked Latin-1
  # or native; characters beyond Latin-1 are R's "<U+....>".
  letters_x <- c("\u00e9", "\u00c9", iconv("\u00e9", "UTF-8", "latin1"), "\xe9", "\xb5")
  expect_true(all(is_alpha(letters_x)))
  expect_identical(is_upper(letters_x), c(FALSE, TRUE, FALSE, FALSE, FALSE))
  expect_identical(is_punct(c("\u03a9", "\u0665")), c(TRUE, TRUE))
  expect_identical(is_ascii(letters_x), rep(FALSE, 5))
})

test_that("marked text that R translates is answered as its whole translation, in every locale", {
  # Long vectors read only the first character of such text and keep its
  # answer by the bytes of that character in its own encoding: the same
  # byte as Latin-1 and as the start of UTF-8, one lead byte with many
  # continuations, characters each locale can and cannot spell, and texts
  # whose first character is no UTF-8.
  utf8 <- paste0(intToUtf8(c(128:1200, 0x20ac, 0x2264, 0x1d400), multiple = TRUE), "x")
  latin1 <- iconv(intToUtf8(160:255, multiple = TRUE), "UTF-8", "latin1")
  broken <- c("\xc3", "\xc3(", "\xe2\x82", "\xed\xa0\x80", "\x80abc")
  Encoding(broken) <- "UTF-8"
  x <- c(utf8, latin1, paste0(latin1, "\u00e9"), broken, "a", "")
  for (set_locale in list(local_c_ctype, local_latin1_ctype, local_utf8_ctype)) {
    local({
      set_locale()
      expect_paths_agree(x)
    })
  }
})

test_that("a deferred (ALTREP) character vector answers as a plain one", {
  deferred <- as.character(c(-5:5, 1:1000))  # R expands the numbers lazily
  plain <- paste0(deferred, "")
  expect_identical(classify_all(deferred), classify_all(plain))
  expect_identical(is_digit(deferred), c(rep(FALSE, 5), rep(TRUE, 1006)))
  expect_identical(is_punct(deferred), c(rep(TRUE, 5), rep(FALSE, 1006)))
})

test_that("text marked as bytes is read as UTF-8, in either path", {
  local_utf8_ctype()
  # Each "bytes" string is answered as the text that its bytes spell in
  # UTF-8, or as U+FFFD where its first character is no UTF-8.
  cases <- list(
    list(bytes = "abc", same = "abc"),
    list(bytes = "\xc3\xa9t\xc3\xa9", same = "\u00e9t\u00e9"),
    list(bytes = "\xce\xa9", same = "\u03a9"),
    list(bytes = "\xe2\x80\x83x", same = "\u2003x"),
    list(bytes = "\xf0\x9d\x90\x80", same = "\U0001D400"),
    list(bytes = "7\xff", same = "7"),
    list(bytes = "\xe9t\xe9", same = "\ufffd"),
    list(bytes = "\xc3", same = "\ufffd"),
    list(bytes = "\xed\xa0\x80", same = "\ufffd"),
    list(bytes = "\xf4\x90\x80\x80", same = "\ufffd")
  )
  x <- vapply(cases, `[[`, "", "bytes")
  Encoding(x) <- "bytes"
  same <- enc2utf8(vapply(cases, `[[`, "", "same"))
  expect_identical(classify_each(x), classify_each(same))
  long <- rep_len(seq_along(x), 1000L)
  expect_identical(classify_all(x[long]), classify_each(same)[long, , drop = FALSE])
})

test_that("text marked as bytes is read as UTF-8 in the POSIX locale too", {
  local_c_ctype()
  x <- c("7\xff", "\xff", " \xce\xa9")
  Encoding(x) <- "bytes"
  for (f in list(function(x) x, function(x) rep(x, 100))) {
    expect_identical(is_digit(f(x)), f(c(TRUE, FALSE, FALSE)))
    expect_identical(is_space(f(x)), f(c(FALSE, FALSE, TRUE)))
  }
})

test_that("gctorture() changes no answer", {
  local_utf8_ctype()
  # Latin-1 text is translated, so R allocates while the result is filled.
  x <- c("A", "", NA, "\u00e9", "1", iconv(c("\u00e9", "\u00c9"), "UTF-8", "latin1"), "\xff")
  long <- rep_len(x, 70)
  expected <- list(classify_all(x), classify_all(long))
  gctorture(TRUE)
  observed <- list(classify_all(x), classify_all(long))
  gctorture(FALSE)
  expect_identical(observed, expected)
})

test_that("answers after inkmorph_file() equal answers before", {
  skip_if_not(exists("inkmorph_file", asNamespace("inkmorph")))
  local_utf8_ctype()
  x <- mixed_fixture()
  before <- classify_all(x)
  input <- withr::local_tempfile(lines = "caf\u00e9 \u03b1", fileext = ".txt")
  output <- withr::local_tempfile(fileext = ".tex")
  get("inkmorph_file", asNamespace("inkmorph"))(input, output)
  expect_identical(classify_all(x), before)
})

test_that("the exported predicates are the package's list of classes", {
  expect_setequal(grep("^is_", getNamespaceExports("inkmorph"), value = TRUE), predicate_names)
  registered <- names(getDLLRegisteredRoutines("inkmorph")$.Call)
  expect_setequal(grep("^is_", registered, value = TRUE), predicate_names)
})
