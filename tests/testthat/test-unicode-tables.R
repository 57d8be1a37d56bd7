# The committed Unicode tables must be what the generator makes from the
# Unicode data and the table's rows. Needs the source tree (tools/ is not in
# the built package) and the Unicode Character Database files.
ucd_dir <- "/usr/share/unicode"
source_root <- normalizePath(test_path("..", ".."), mustWork = FALSE)
generator <- file.path(source_root, "tools", "gen-unicode-tables.R")
committed <- file.path(source_root, "src", "core", "unicode", "unicode_tables.h")

skip_without_generator <- function() {
  skip_if_not(file.exists(generator) && file.exists(committed), "source tree not available")
  skip_if_not(file.exists(file.path(ucd_dir, "UnicodeData.txt")), "Unicode data not installed")
}

run_generator <- function(...) {
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- suppressWarnings(system2(rscript, c(shQuote(generator), ...), stdout = TRUE, stderr = TRUE))
  list(status = attr(out, "status") %||% 0L, output = out)
}
`%||%` <- function(x, y) if (is.null(x)) y else x

test_that("the committed Unicode tables are the generator's output, byte for byte", {
  skip_without_generator()
  fresh <- withr::local_tempfile(fileext = ".h")
  run <- run_generator("--ucd", shQuote(ucd_dir),
                       "--rows", shQuote(file.path(source_root, "src", "core", "table", "latex_rows.h")),
                       "--out", shQuote(fresh))
  expect_identical(run$status, 0L, info = paste(run$output, collapse = "\n"))
  fresh_bytes <- readBin(fresh, "raw", file.size(fresh))
  committed_bytes <- readBin(committed, "raw", file.size(committed))
  expect_true(identical(fresh_bytes, committed_bytes),
              info = "regenerate with: Rscript tools/gen-unicode-tables.R")
  banner <- readLines(committed, n = 5L)
  version <- sub(".*for Version ([0-9.]+) of.*", "\\1",
                 grep("for Version", readLines(file.path(ucd_dir, "ReadMe.txt")), value = TRUE)[[1]])
  expect_true(any(grepl(paste0("Unicode ", version, ","), banner, fixed = TRUE)))
})

test_that("the generator stops, naming the file, when its input is missing", {
  skip_without_generator()
  fresh <- withr::local_tempfile(fileext = ".h")
  missing_dir <- file.path(tempdir(), "no-such-ucd")
  run <- run_generator("--ucd", shQuote(missing_dir), "--out", shQuote(fresh))
  expect_false(identical(run$status, 0L))
  expect_match(paste(run$output, collapse = "\n"), "no-such-ucd", fixed = TRUE)
  expect_false(file.exists(fresh))
})
