# Sessions whose native encoding is not UTF-8, and the encoding errors that
# every door gives for text that is not what it claims to be.

test_that("native text that is not valid in a non-UTF-8 session is an encoding error naming the element", {
  local_c_ctype()
  x <- c("ok", NA, "caf\xc3\xa9 \xe2\x89\xa4 x")  # UTF-8 bytes read by readLines() without encoding =
  for (door in list(to_latex, unmapped)) {
    error <- expect_error(door(x), class = "inkmorph_error_encoding")
    expect_identical(error$element, 3L)
    expect_identical(error$byte, 4)
    expect_identical(error$line, 1)
    expect_identical(error$path, NA_character_)
    expect_match(conditionMessage(error), "element 3 of `x`.*native encoding")
  }
  # Marked UTF-8, the same text converts in any session.
  marked <- x[3]
  Encoding(marked) <- "UTF-8"
  expect_identical(to_latex(marked, from = "table"), "caf\\'e \\leq  x")
  expect_identical(unmapped(marked)$code, integer())
})

test_that("valid native text of a single-byte session is translated, not rejected", {
  old <- Sys.getlocale("LC_CTYPE")
  withr::defer(Sys.setlocale("LC_CTYPE", old))
  locale <- suppressWarnings(Sys.setlocale("LC_CTYPE", "en_US.iso88591"))
  skip_if(!nzchar(locale), "no ISO-8859-1 locale")
  expect_identical(to_latex(c("caf\xe9", "x < y"), from = "table"), c("caf\\'e", "x \\textless  y"))
})

test_that("paths the session cannot represent are an error, and nothing is created", {
  local_c_ctype()
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  writeBin(charToRaw("x < y\n"), input)
  name <- file.path(dir, "r\u00e9sum\u00e9.tex")
  calls <- list(
    output = function() inkmorph_file(input, name),
    input = function() inkmorph_file(name, file.path(dir, "out.tex")),
    file = function() unmapped(file = name)
  )
  for (arg in names(calls)) {
    error <- expect_error(calls[[arg]](), class = "inkmorph_error_encoding")
    expect_match(conditionMessage(error), sprintf("`%s`", arg), fixed = TRUE)
  }
  expect_identical(dir_listing(dir), "in.txt")
})

test_that("latex_requirements() gives the encoding errors of to_latex()", {
  x <- c(NA, "ok", "caf\xe9")
  expected <- expect_error(to_latex(x), class = "inkmorph_error_encoding")
  got <- expect_error(latex_requirements(x, details = TRUE), class = "inkmorph_error_encoding")
  expect_identical(conditionMessage(got), conditionMessage(expected))
  expect_identical(got[c("element", "byte", "line")], expected[c("element", "byte", "line")])
})

test_that("latex_requirements(file = ) gives the errors of unmapped(file = ) and reads past NUL bytes", {
  dir <- local_dir()
  bad <- file.path(dir, "bad.txt")
  writeBin(as.raw(c(0x61, 0x0a, 0x62, 0xff, 0x0a)), bad)
  for (file in c(dir, bad, file.path(dir, "missing.txt"))) {
    expected <- expect_error(unmapped(file = file), class = "inkmorph_error")
    got <- expect_error(latex_requirements(file = file), class = "inkmorph_error")
    expect_identical(class(got), class(expected))
    expect_identical(conditionMessage(got), conditionMessage(expected))
    fields <- setdiff(names(expected), c("message", "call", "trace"))
    expect_identical(got[fields], expected[fields])
  }
  nul <- file.path(dir, "nul.txt")
  writeBin(c(charToRaw("x"), as.raw(0), charToRaw("caf\u00e9 \u2264\n")), nul)
  got <- latex_requirements(file = nul, details = TRUE)
  expect_identical(got, latex_requirements("xcaf\u00e9 \u2264", details = TRUE))
  expect_true(all(c(0xE9L, 0x2264L) %in% got$code))
})

test_that("to_latex() stops at R's string limit before it builds the whole output", {
  skip_on_cran()
  skip_on_os(c("windows", "mac"))
  skip_if_not_installed("processx")
  available <- suppressWarnings(as.numeric(sub("\\D+(\\d+).*", "\\1",
                                               grep("^MemAvailable", readLines("/proc/meminfo"), value = TRUE))))
  skip_if(length(available) != 1L || is.na(available) || available < 6e6, "not enough memory")
  # 230 MB of "<" is 2.3 GB of output. Under a 3.9 GB address space the
  # conversion must end with the size error, not run out of memory first.
  code <- sprintf(paste0("%s; r <- tryCatch(inkmorph::to_latex(strrep('<', 230e6)), ",
                         "error = function(e) paste(class(e)[1], e$element)); cat(r)"),
                  sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")))
  command <- sprintf("ulimit -v 3900000 && %s --vanilla -e %s", shQuote(file.path(R.home("bin"), "Rscript")),
                     shQuote(code))
  result <- processx::run("sh", c("-c", command), error_on_status = FALSE)
  expect_identical(result$stdout, "inkmorph_error_size 1")
})
