test_that("the Basic Latin rows give their exact texts", {
  local_utf8_ctype()
  rows <- c(
    " " = " ", "#" = r"(\#)", "$" = r"(\textdollar )", "%" = r"(\%)",
    "&" = r"(\&)", "'" = r"(\textquotesingle )", "(" = "(", ")" = ")",
    "*" = r"(\textasteriskcentered )", "," = ",", "/" = r"(\textfractionsolidus )",
    "<" = r"(\textless )", ">" = r"(\textgreater )", "E" = "E", "O" = "O",
    "^" = r"(\^{ })", "_" = r"(\_)", "`" = r"(\textasciigrave )",
    "e" = "e", "f" = "f", "i" = "i", "o" = "o", "{" = r"(\{)",
    "|" = r"(\vert )", "}" = r"(\})", "~" = r"(\texttildelow )"
  )
  for (ch in names(rows)) {
    expect_identical(inkmorph(ch), unname(rows[ch]), label = sprintf("inkmorph(%s)", encodeString(ch, quote = '"')))
  }

  # Every other printable ASCII character has no row and comes back as is.
  others <- setdiff(strsplit(intToUtf8(0x20:0x7E), "")[[1]], names(rows))
  expect_length(others, 69)
  for (ch in others) expect_identical(inkmorph(ch), ch)
})

test_that("only the first character of the first element counts", {
  local_utf8_ctype()
  expect_identical(inkmorph("<abc"), r"(\textless )")
  expect_identical(inkmorph(c("<", "#")), r"(\textless )")
  expect_identical(inkmorph("abcdefghij<"), "abcdefghij<")

  x <- c("x", "<")
  expect_identical(inkmorph(x), x)
})

test_that("a found row is a new plain vector; no row gives the argument itself", {
  local_utf8_ctype()
  found <- inkmorph(c(first = "<"))
  expect_identical(found, r"(\textless )")
  expect_null(attributes(found))

  for (x in list(c(a = "A"), "", NA_character_, c("", "<"), "\u4e2d", "\U0001F600", "\t", "\\")) {
    expect_identical(inkmorph(x), x)
  }
})

test_that("characters above U+FFFF are looked up whole", {
  local_utf8_ctype()
  expect_identical(inkmorph("\U0001D400"), r"(\mathbf{A})")
  expect_identical(inkmorph("\U0001D5CA"), r"(\mathsf{q})")
  expect_identical(inkmorph("\U0001D5CB"), "\U0001D5CB")
})

test_that("elements are decoded in the native encoding", {
  local_c_ctype()
  # The C locale cannot represent U+00E9: R's translation "<U+00E9>" is
  # decoded instead, and its first character is "<".
  expect_identical(inkmorph("\u00e9"), r"(\textless )")
})

test_that("a first character that does not decode finds no row", {
  local_utf8_ctype()
  native_bad <- rawToChar(as.raw(c(0xff, 0x3c)))
  expect_identical(inkmorph(native_bad), native_bad)
})

test_that("text marked as bytes is read as UTF-8 in every locale", {
  as_bytes <- function(x) {
    Encoding(x) <- "bytes"
    x
  }
  for (set_locale in list(local_utf8_ctype, local_c_ctype)) {
    local({
      set_locale()
      expect_identical(inkmorph(as_bytes("\xce\xb1\xce\xb2")), r"(\textalpha )")
      expect_identical(inkmorph(as_bytes("<\xff")), r"(\textless )")
      # No UTF-8 first character: the element itself, as for native text.
      for (bad in c("\xff<", "\xe9t\xe9", "\xf4\x90\x80\x80")) {
        expect_identical(inkmorph(as_bytes(bad)), as_bytes(bad))
      }
    })
  }
})
