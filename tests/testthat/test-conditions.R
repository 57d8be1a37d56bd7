# The conditions raised in R code carry the fields that the help page of
# the conditions lists; the same fields as the native layer gives.

catch <- function(expr) tryCatch(expr, error = identity)

test_that("invalid UTF-8 in `x` is an encoding error with its element, byte and line", {
  # Bytes, and where the faulty sequence starts in them.
  cases <- list(
    list(c(0xff), 1, 1), list(c(0x61, 0xff), 2, 1), list(c(0x80), 1, 1),
    list(c(0x61, 0x0a, 0x62, 0xc3), 4, 2), list(c(0xc3, 0x28), 1, 1),
    list(c(0xc0, 0xaf), 1, 1), list(c(0xe0, 0x80, 0xaf), 1, 1),
    list(c(0xed, 0xa0, 0x80), 1, 1), list(c(0xf4, 0x90, 0x80, 0x80), 1, 1),
    list(c(0xf5, 0x80, 0x80, 0x80), 1, 1),
    list(c(0xc3, 0xa9, 0x0a, 0x0a, 0xe2, 0x82, 0x61), 5, 3),
    list(c(0xf0, 0x9f, 0x98, 0x80, 0x80), 5, 1),
    list(c(0xe4, 0xb8, 0xad, 0x78, 0xe4, 0xb8), 5, 1)
  )
  for (case in cases) {
    bad <- rawToChar(as.raw(case[[1]]))
    label <- paste(sprintf("%02X", case[[1]]), collapse = " ")
    for (encoding in c("UTF-8", "bytes")) {
      x <- c("fine", NA, bad)
      Encoding(x) <- encoding
      cnd <- catch(latex_requirements(x))
      expect_s3_class(cnd, "inkmorph_error_encoding")
      expect_identical(cnd[c("element", "byte", "line", "path")],
                       list(element = 3L, byte = case[[2]], line = case[[3]], path = NA_character_),
                       label = paste(label, encoding))
    }
  }
  # Unmarked bytes in a UTF-8 session, as a user types them: checked before
  # any translation could turn them into "<ff>".
  local_utf8_ctype()
  cnd <- catch(latex_requirements("\xff"))
  expect_s3_class(cnd, "inkmorph_error_encoding")
  expect_identical(cnd$element, 1L)
  expect_identical(conditionMessage(cnd), conditionMessage(catch(to_latex("\xff"))))
  expect_match(conditionMessage(cnd), "invalid UTF-8 in element 1 of `x` at byte 1", fixed = TRUE)
  expect_identical(class(catch(to_latex("\xff"))), class(cnd))
})

test_that("text in Latin-1 and valid UTF-8 in every marking are read as text", {
  local_utf8_ctype()
  latin1 <- iconv("\u00e9", "UTF-8", "latin1")
  expect_identical(Encoding(latin1), "latin1")
  utf8 <- "\u00e9"
  as_bytes <- utf8
  Encoding(as_bytes) <- "bytes"
  unmarked <- rawToChar(charToRaw(utf8))
  for (x in list(latin1, as_bytes, unmarked)) {
    expect_identical(latex_requirements(x, details = TRUE)$char, "\u00e9")
  }
})

test_that("a file with invalid UTF-8 is an encoding error with its byte, line and path", {
  path <- local_bytes_file(as.raw(c(0x61, 0x0a, 0x00, 0x0a, 0x62, 0xc3, 0xa9, 0xe2, 0x82, 0x0a)))
  cnd <- catch(latex_requirements(file = path))
  expect_s3_class(cnd, "inkmorph_error_encoding")
  expect_identical(cnd[c("element", "byte", "line", "path")],
                   list(element = NA_integer_, byte = 8, line = 3, path = path))
  expect_identical(conditionMessage(cnd), conditionMessage(catch(unmapped(file = path))))
  expect_match(conditionMessage(cnd), sprintf("invalid UTF-8 in '%s' at byte 8 (line 3)", path), fixed = TRUE)
  # A NUL is a character of the file, not the end of it; and it hides no
  # fault: C3 00 A9 is a cut sequence, not an e acute.
  expect_identical(latex_requirements(file = local_bytes_file(as.raw(c(0x00, 0xc3, 0xa9))), details = TRUE)$char,
                   "\u00e9")
  cut <- catch(latex_requirements(file = local_bytes_file(as.raw(c(0x61, 0xc3, 0x00, 0xa9)))))
  expect_identical(cut$byte, 2)
})

test_that("a file that cannot be read is a file error named after its errno", {
  dir <- local_dir()
  missing <- file.path(dir, "missing.txt")
  cases <- list(
    list(path = missing, name = "ENOENT", errno = 2L, reason = "No such file or directory"),
    list(path = dir, name = "EISDIR", errno = 21L, reason = "Is a directory")
  )
  locked <- file.path(dir, "locked.txt")
  writeLines("x", locked)
  Sys.chmod(locked, "000")
  # Permissions do not stop the superuser.
  if (file.access(locked, 4L) != 0L) {
    cases <- c(cases, list(list(path = locked, name = "EACCES", errno = 13L, reason = "Permission denied")))
  }
  for (case in cases) {
    cnd <- catch(latex_requirements(file = case$path))
    expect_identical(class(cnd), c(paste0("inkmorph_error_", case$name), "inkmorph_error_file",
                                   "inkmorph_error", "error", "condition"))
    expect_identical(cnd$path, case$path)
    expect_identical(cnd$errno, case$errno)
    expect_match(conditionMessage(cnd), paste0("'", case$path, "': ", case$reason), fixed = TRUE)
  }
  # `~` is expanded before the file is looked at.
  withr::local_envvar(HOME = dir)
  expect_identical(catch(latex_requirements(file = "~/missing.txt"))$path, missing)
})

test_that("an error names the exported function the user called and prints as cli does", {
  cases <- list(
    list(quote(to_latex(1)), "to_latex"),
    list(quote(latex_inline(1)), "latex_inline"),
    list(quote(latex_requirements("a", from = "t")), "latex_requirements"),
    list(quote(to_latex(data.frame(a = "\u4e2d"), fallback = "error")), "to_latex")
  )
  for (case in cases) {
    cnd <- catch(eval(case[[1]], asNamespace("inkmorph")))
    expect_s3_class(cnd, "inkmorph_error")
    expect_identical(conditionCall(cnd)[[1]], as.name(case[[2]]), label = deparse(case[[1]]))
  }
  # An error that no handler takes is printed once, headed by the call.
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"),
                                  c("-e", shQuote("inkmorph::to_latex('a', from = 't')")),
                                  stdout = TRUE, stderr = TRUE, env = "LC_ALL=C"))
  expect_identical(as.vector(out), c("Error in `to_latex()`:", "! `from = \"t\"` is ambiguous: it begins \"text\" and \"table\"",
                          "i Write more of the name: one of \"text\", \"latex\", \"table\" or \"bibtex\".",
                          "Execution halted"))
})
