test_that("entry points are found by name and their argument counts are checked", {
  expect_identical(.Call("Inkmorph", "<", PACKAGE = "inkmorph"), r"(\textless )")
  expect_error(.Call("Inkmorph", PACKAGE = "inkmorph"), "Incorrect number of arguments")
  expect_error(.Call("Inkmorph", "a", "b", PACKAGE = "inkmorph"), "Incorrect number of arguments")
})

test_that("the library exports exactly the registered entry points", {
  nm <- Sys.which("nm")
  skip_if(!nzchar(nm), "nm is not available")
  dll <- getLoadedDLLs()[["inkmorph"]][["path"]]
  out <- system2(nm, c("-D", "--defined-only", shQuote(dll)), stdout = TRUE)
  exported <- sort(sub("^\\S+\\s+\\S+\\s+", "", out))
  registered <- names(getDLLRegisteredRoutines("inkmorph")$.Call)
  expect_identical(exported, sort(c(registered, "R_init_inkmorph")))
})
