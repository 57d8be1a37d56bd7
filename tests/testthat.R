library(testthat)
library(inkmorph)

test_check("inkmorph")
