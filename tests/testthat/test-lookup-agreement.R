# The converter finds rows through compile-time indexes instead of a
# binary search; they must agree with find_latex() everywhere.

test_that("the fast lookup gives find_latex()'s row for every code point", {
  result <- .Call(inkmorph:::C_LookupAgreement)
  expect_identical(result[[1]], 1114112)  # U+0000 to U+10FFFF, all checked
  expect_identical(result[[2]], -1, label = "first code point that disagrees (-1: none)")
  expect_identical(result[[3]], -1, label = "first ASCII byte copied wrongly (-1: none)")
})
