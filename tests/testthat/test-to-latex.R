# to_latex_table(): the string door of the conversion.

test_that("shape is kept: length, names, dim, dimnames; NA stays NA", {
  x <- c(a = "<", b = NA, c = "", d = "50%")
  expect_identical(to_latex_table(x), c(a = "\\textless ", b = NA, c = "", d = "50\\%"))
  expect_identical(to_latex_table(character()), character())
  m <- matrix(c("<", ">", "#", NA), 2, dimnames = list(c("r1", "r2"), c("c1", "c2")))
  expected <- matrix(c("\\textless ", "\\textgreater ", "\\#", NA), 2, dimnames = dimnames(m))
  expect_identical(to_latex_table(m), expected)
  # Other attributes (a class, say) are not carried over.
  expect_identical(attributes(to_latex_table(structure("<", class = "glue", extra = 1))), NULL)
})

test_that("elements are read as UTF-8 whatever their declared encoding", {
  local_utf8_ctype()
  latin1 <- "caf\xe9 <"
  Encoding(latin1) <- "latin1"
  utf8 <- "caf\u00e9 <"
  expect_identical(to_latex_table(latin1), to_latex_table(utf8))
  expect_identical(to_latex_table(latin1), reference_latex(utf8))
  bytes <- "caf\xc3\xa9 <"
  Encoding(bytes) <- "bytes"
  expect_identical(to_latex_table(bytes), to_latex_table(utf8))
})

test_that("results are marked UTF-8 exactly when they hold non-ASCII bytes", {
  out <- to_latex_table(c("<", "\U0001F600 x", "plain"))
  expect_identical(Encoding(out), c("unknown", "UTF-8", "unknown"))
  expect_identical(utf8ToInt(out[2]), c(0x1F600L, 0x20L, 0x78L))
  # Also when nothing in the element changes, whatever its own mark was.
  local_utf8_ctype()
  bytes <- "\xf0\x9f\x98\x80"
  Encoding(bytes) <- "bytes"
  native <- "\xf0\x9f\x98\x80"  # native, in a UTF-8 session
  out <- to_latex_table(c(bytes, native))
  expect_identical(Encoding(out), c("UTF-8", "UTF-8"))
  expect_identical(out, c("\U0001F600", "\U0001F600"))
})

test_that("an invalid element names its index and byte position", {
  bad <- "ab\xff"
  Encoding(bad) <- "UTF-8"
  expect_error(to_latex_table(c("ok", "fine", bad)),
               "invalid UTF-8 in element 3 of `x` at byte 3: invalid leading byte 0xFF",
               fixed = TRUE, class = "inkmorph_error_encoding")
  # A native string in a UTF-8 session is checked as it is stored, not
  # after R's translation has replaced the bad byte.
  local_utf8_ctype()
  native <- "x\x9f"
  expect_error(to_latex_table(native), "at byte 2: unexpected continuation byte 0x9F",
               fixed = TRUE, class = "inkmorph_error_encoding")
})

test_that("long strings convert whole, as the file door does", {
  local_utf8_ctype()
  text <- paste0(strrep("a<b\u00e9c\u4e2d\n", 700000), "\U0001D400")  # > 8 MB: several slices
  expect_identical(utf8_bytes(to_latex_table(text)), convert_via_file_table(text))
})

test_that("arguments are checked", {
  expect_error(to_latex_table(1), "`x` must be a character vector", class = "inkmorph_error_argument")
  expect_error(to_latex_table(list("a")), class = "inkmorph_error_argument")
  expect_error(to_latex_table("a", math = NA), class = "inkmorph_error_argument")
  expect_error(to_latex_table("a", math = c("bare", "dollar")), class = "inkmorph_error_argument")
  expect_error(.Call(inkmorph:::C_ToLatex, "a", 3L, "inline", 1L, 1L, NA, NA, NA_integer_), class = "inkmorph_error_internal")
  expect_error(.Call(inkmorph:::C_ToLatex, 1, 3L, 1L, 1L, 1L, NA, NA, NA_integer_), class = "inkmorph_error_argument")
})
