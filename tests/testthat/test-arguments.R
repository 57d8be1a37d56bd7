bad_arguments <- list(
  integer = list(1L, "an integer vector"),
  double = list(1.5, "a double vector"),
  empty = list(character(0), "an empty character vector"),
  null = list(NULL, "NULL"),
  list = list(list("a"), "a list"),
  factor = list(factor("a"), "a factor")
)

test_that("Inkmorph rejects what is not a non-empty character vector", {
  for (case in bad_arguments) {
    expected <- paste0("`x` must be a character vector with at least one element, not ", case[[2]])
    expect_error(inkmorph(case[[1]]), expected, fixed = TRUE, class = "inkmorph_error_argument")
    expect_error(.Call("Inkmorph", case[[1]], PACKAGE = "inkmorph"), expected,
                 fixed = TRUE, class = "inkmorph_error_argument")
  }
})

test_that("the conversion entry points reject bad arguments through .Call too", {
  dir <- withr::local_tempfile()
  dir.create(dir)
  input <- file.path(dir, "in.txt")
  writeLines("<", input)
  output <- file.path(dir, "out.tex")
  na <- list(NA_character_, "NA")
  # Entry point, its good arguments, which of them are paths (one non-NA
  # string) rather than any character vector, and which are integer codes.
  entries <- list(
    InkmorphFile = list(args = list(input = input, output = output), strings = c("input", "output")),
    InkmorphFileStyled = list(args = list(input = input, output = output, from = 1L, math = 3L, spaces = 2L,
                                          fallback = 1L),
                              strings = c("input", "output"), codes = c("from", "math", "spaces", "fallback")),
    ToLatex = list(args = list(x = "a", from = 2L, math = 1L, spaces = 2L, fallback = 3L),
                   codes = c("from", "math", "spaces", "fallback")),
    Unmapped = list(args = list(x = "a", from = 1L), codes = "from"),
    UnmappedFile = list(args = list(path = input, from = 1L), strings = "path", codes = "from"),
    LatexRendering = list(args = list(codes = 65L, from = 1L, math = 2L), codes = c("from", "math"))
  )
  bad_codes <- list(zero = list(0L), large = list(9L), na = list(NA_integer_), two = list(c(1L, 1L)),
                    fraction = list(1.5), null = list(NULL), list = list(list(1L)))
  for (entry in names(entries)) {
    good <- entries[[entry]]$args
    for (argument in names(good)) {
      if (entry == "LatexRendering" && argument == "codes") next
      is_string <- argument %in% entries[[entry]]$strings
      bad <- if (argument %in% entries[[entry]]$codes) bad_codes
             else if (is_string) c(bad_arguments, list(na = na))
             else bad_arguments[names(bad_arguments) != "empty"]
      for (case in names(bad)) {
        args <- good
        args[argument] <- list(bad[[case]][[1]])
        expect_error(do.call(.Call, c(list(entry, PACKAGE = "inkmorph"), args)),
                     paste0("`", if (entry == "UnmappedFile" && argument == "path") "file" else argument, "`"),
                     fixed = TRUE, class = "inkmorph_error_argument",
                     label = paste(entry, argument, case))
      }
    }
  }
  expect_identical(list.files(dir, all.files = TRUE, no.. = TRUE), "in.txt")
})
