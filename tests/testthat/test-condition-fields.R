# The fields of the conditions raised by the native layer, and their
# agreement with the ones raised in R code for the same fault.

catch <- function(expr) tryCatch(expr, error = identity)

encoding_fields <- function(cnd) cnd[c("element", "byte", "line", "path")]

test_that("invalid UTF-8 in `x` gives the element, byte and line in every function", {
  x <- c("fine", NA, rawToChar(as.raw(c(0x61, 0x0a, 0x62, 0x0a, 0xe2, 0x82, 0x63))))
  Encoding(x) <- "UTF-8"
  expected <- list(element = 3L, byte = 5, line = 3, path = NA_character_)
  for (f in list(to_latex = to_latex, unmapped = unmapped, latex_requirements = latex_requirements,
                 latex_rendering = latex_rendering)) {
    cnd <- catch(f(x))
    expect_s3_class(cnd, "inkmorph_error_encoding")
    expect_identical(encoding_fields(cnd), expected)
  }
})

test_that("every function that reads text names each fault in to_latex()'s words", {
  local_utf8_ctype()
  invalid <- c(
    "\x80", "\xbf", "\xc3", "\xc3(", "\xe9", "\xe9abc", "\xe2\x82", "\xc0\xaf", "\xc1\xbf",
    "\xe0\x80\xaf", "\xed\xa0\x80", "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
    "\xf8\x88\x80\x80\x80", "\xfe", "\xff", "a\xff", "\xc3\xa9\n\xe2\x82a", "\xf0\x9f\x98\x80\x80"
  )
  for (text in invalid) {
    native <- catch(to_latex(text))
    label <- paste(sprintf("%02X", as.integer(charToRaw(text))), collapse = " ")
    for (f in list(latex_requirements, latex_rendering, unmapped)) {
      cnd <- catch(f(text))
      expect_identical(conditionMessage(cnd), conditionMessage(native), label = label)
      expect_identical(encoding_fields(cnd), encoding_fields(native), label = label)
    }
  }
})

test_that("invalid UTF-8 in a file gives the byte, line and path in every function", {
  path <- local_bytes_file(as.raw(c(0x61, 0x0a, 0x62, 0xc3, 0xa9, 0x0a, 0xff, 0x0a)))
  expected <- list(element = NA_integer_, byte = 7, line = 3, path = path)
  calls <- list(
    inkmorph_file = function() inkmorph_file(path, withr::local_tempfile()),
    unmapped = function() unmapped(file = path),
    latex_requirements = function() latex_requirements(file = path)
  )
  for (name in names(calls)) {
    cnd <- catch(calls[[name]]())
    expect_s3_class(cnd, "inkmorph_error_encoding")
    expect_identical(encoding_fields(cnd), expected, label = name)
  }
})

test_that("a file that cannot be opened is a file error with its path and errno", {
  dir <- local_dir()
  missing <- file.path(dir, "missing.txt")
  calls <- list(
    inkmorph_file = function(path) inkmorph_file(path, file.path(dir, "out.tex")),
    unmapped = function(path) unmapped(file = path),
    latex_requirements = function(path) latex_requirements(file = path)
  )
  cases <- list(list(path = missing, name = "ENOENT", errno = 2L),
                list(path = dir, name = "EISDIR", errno = 21L))
  for (name in names(calls)) {
    for (case in cases) {
      cnd <- catch(calls[[name]](case$path))
      label <- paste(name, case$name)
      expect_identical(class(cnd), c(paste0("inkmorph_error_", case$name), "inkmorph_error_file",
                                     "inkmorph_error", "error", "condition"), label = label)
      expect_identical(cnd$path, case$path, label = label)
      expect_identical(cnd$errno, case$errno, label = label)
    }
  }
  # An output in a directory that does not exist.
  input <- local_bytes_file("<")
  cnd <- catch(inkmorph_file(input, file.path(dir, "no-such-dir", "out.tex")))
  expect_s3_class(cnd, "inkmorph_error_ENOENT")
  expect_identical(cnd$errno, 2L)
  expect_type(cnd$path, "character")
})

# The classes and fields that the help page of the conditions lists, read
# from its table: list(inkmorph_error_argument = "argument", ...).
documented_conditions <- function() {
  rd <- tools::Rd_db("inkmorph")[["inkmorph_conditions.Rd"]]
  find_tag <- function(x, tag) {
    if (identical(attr(x, "Rd_tag"), tag)) return(x)
    if (is.list(x)) for (y in x) if (!is.null(found <- find_tag(y, tag))) return(found)
    NULL
  }
  rows <- list()
  row <- character()
  cell <- ""
  for (node in find_tag(rd, "\\tabular")[[2]]) {
    tag <- attr(node, "Rd_tag")
    if (tag %in% c("\\tab", "\\cr")) {
      row <- c(row, trimws(cell))
      cell <- ""
      if (tag == "\\cr") {
        rows[[length(rows) + 1L]] <- row
        row <- character()
      }
    } else {
      cell <- paste0(cell, paste(unlist(node), collapse = ""))
    }
  }
  rows <- rows[-1]  # the header
  fields <- lapply(rows, function(r) if (nzchar(r[3])) strsplit(r[3], ", ", fixed = TRUE)[[1]] else character())
  stats::setNames(fields, vapply(rows, `[[`, "", 1))
}

test_that("every documented class is raised with exactly its documented fields", {
  local_utf8_ctype()
  documented <- documented_conditions()
  dir <- local_dir()
  bad_file <- local_bytes_file(as.raw(c(0x61, 0x0a, 0xff)))
  chinese_file <- local_bytes_file("ok\n\u4e2d")
  unknown_file <- local_bytes_file("ok\n\\nope")
  code <- function(argument, choice) match(choice, inkmorph:::rule_choices(argument))
  # Each case: the class it raises, and a call that raises it. Where the
  # R functions and the native code both raise a class, a case of each.
  cases <- list(
    list("inkmorph_error_argument", function() to_latex(1)),
    list("inkmorph_error_argument", function() .Call(inkmorph:::C_ToLatex, 1, 1L, NA, NA, NA, NA, NA, NA_integer_)),
    list("inkmorph_error_argument", function() .Call(inkmorph:::C_InkmorphFile, NA_character_, "out")),
    list("inkmorph_error_argument", function() unmapped("a", file = bad_file)),
    list("inkmorph_error_encoding", function() to_latex(c("ok", "a\xff"))),
    list("inkmorph_error_encoding", function() unmapped(file = bad_file)),
    list("inkmorph_error_encoding", function() latex_requirements("a\xff")),
    list("inkmorph_error_unmapped", function() to_latex(c("ok", "a\u4e2d"), fallback = "error")),
    list("inkmorph_error_unmapped",
         function() inkmorph_file(chinese_file, file.path(dir, "out.tex"), fallback = "error")),
    list("inkmorph_error_undecoded", function() from_latex(c("ok", "a \\nope"), unknown = "error")),
    list("inkmorph_error_undecoded",
         function() inkmorph_file(unknown_file, file.path(dir, "out.txt"), to = "text", unknown = "error")),
    list("inkmorph_error_file", function() unmapped(file = file.path(dir, "missing.txt"))),
    list("inkmorph_error_file", function() latex_requirements(file = dir)),
    list("inkmorph_error_internal",
         function() .Call(inkmorph:::C_ToLatex, "a", length(inkmorph:::rule_choices("from")) + 1L, NA, NA, NA,
                          NA, NA, NA_integer_))
  )
  # Classes that no quick case can raise, and where they are proven.
  elsewhere <- c(
    inkmorph_error_size = "test-native-encoding.R: a 2.3 GB result, in a process of its own",
    inkmorph_error_memory = "memory that runs out in the native code: no case that would not be flaky"
  )
  raised <- vapply(cases, `[[`, "", 1)
  expect_setequal(c(raised, names(elsewhere), "inkmorph_error"), names(documented))

  for (case in cases) {
    cnd <- tryCatch(case[[2]](), error = identity)
    label <- paste(case[[1]], deparse(body(case[[2]]))[1])
    expect_s3_class(cnd, case[[1]])
    expect_identical(tail(class(cnd), 3), c("inkmorph_error", "error", "condition"), label = label)
    expected <- c(documented$inkmorph_error, documented[[case[[1]]]])
    expect_identical(sort(setdiff(names(cnd), "call")), sort(expected), label = label)
    expect_type(cnd$message, "character")
  }
})
