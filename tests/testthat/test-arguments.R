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
