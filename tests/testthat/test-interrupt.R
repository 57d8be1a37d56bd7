# Ctrl-C during a long conversion: it stops, cleans up as on any failure
# and signals the interrupt. Run in a child R process that receives SIGINT.

test_that("an interrupted file conversion leaves nothing behind", {
  skip_if_not_installed("callr")
  files <- local_long_conversion()
  dir <- files$dir
  input <- files$input
  output <- files$output
  lib <- .libPaths()

  child <- callr::r_bg(function(input, output, lib) {
    .libPaths(lib)
    library(inkmorph)
    tryCatch({
      inkmorph_file(input, output)
      "finished"
    }, interrupt = function(e) "interrupted")
  }, args = list(input = input, output = output, lib = lib))
  on.exit(child$kill(), add = TRUE)

  # Interrupt as soon as the temporary file shows that the conversion runs.
  started <- FALSE
  deadline <- Sys.time() + 60
  while (Sys.time() < deadline && child$is_alive()) {
    if (any(startsWith(dir_listing(dir), ".out.tex.inkmorph-"))) {
      started <- TRUE
      break
    }
    Sys.sleep(0.001)
  }
  skip_if_not(started, "the conversion was not seen running")
  child$interrupt()
  child$wait(30000)
  outcome <- child$get_result()
  skip_if(identical(outcome, "finished"), "the conversion ended before the interrupt arrived")

  expect_identical(outcome, "interrupted")
  expect_identical(readLines(output), "precious")
  expect_identical(dir_listing(dir), c("big.txt", "out.tex"))
})
