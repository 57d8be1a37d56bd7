# An R error raised while a long conversion asks about interrupts (the
# elapsed time limit of setTimeLimit(), which job runners and
# R.utils::withTimeout() set) reaches the caller as that error, after the
# conversion has cleaned up: no interrupt, nothing printed by R on its own,
# the target and its folder as they were. Run in a child R process, whose
# output is read whole.

test_that("a time limit ends a long conversion with R's own error, caught by tryCatch()", {
  skip_if_not_installed("callr")
  files <- local_long_conversion()
  dir <- files$dir
  input <- files$input
  output <- files$output

  printed <- withr::local_tempfile()
  outcome <- callr::r(function(input, output, lib) {
    .libPaths(lib)
    library(inkmorph)
    options(inkmorph.threads = 2L)
    limited <- function(expr) {
      setTimeLimit(elapsed = 0.02, transient = TRUE)
      on.exit(setTimeLimit())
      tryCatch({
        force(expr)
        "finished"
      }, interrupt = function(e) "interrupt", error = function(e) {
        paste(class(e)[1], conditionMessage(e))
      })
    }
    text <- rawToChar(readBin(input, "raw", file.size(input)))
    Encoding(text) <- "UTF-8"
    many <- rep(c("a", "\u00e9", "1"), 5e6)
    limits <- c(file = limited(inkmorph_file(input, output)),
                string = limited(to_latex(text)),
                alpha = limited(is_alpha(many)))
    # R.utils' timeout, where it is installed: its own error class.
    timeouts <- if (requireNamespace("R.utils", quietly = TRUE)) {
      timed <- function(expr) {
        tryCatch({
          R.utils::withTimeout(expr, timeout = 0.02, onTimeout = "error")
          "finished"
        }, interrupt = function(e) "interrupt", error = function(e) class(e)[1])
      }
      c(file = timed(inkmorph_file(input, output)), string = timed(to_latex(text)))
    }
    options(inkmorph.threads = 0L)
    list(limits = c(limits, single = limited(to_latex(text))), timeouts = timeouts)
  }, args = list(input = input, output = output, lib = .libPaths()), stdout = printed, stderr = "2>&1")

  limits <- outcome$limits
  skip_if(all(limits == "finished"), "every call ended before the time limit")
  for (door in names(limits)[limits != "finished"]) {
    expect_identical(limits[[door]], "simpleError reached elapsed time limit", label = door)
  }
  timeouts <- outcome$timeouts
  for (door in names(timeouts)[timeouts != "finished"]) {
    expect_identical(timeouts[[door]], "TimeoutException", label = paste("withTimeout", door))
  }
  expect_identical(readLines(printed), character())
  expect_identical(readLines(output), "precious")
  expect_identical(dir_listing(dir), c("big.txt", "out.tex"))
})
