# Large files are converted chunk by chunk by worker threads, each chunk cut
# where a line begins. Whatever the number of threads, the output is the
# bytes of one conversion of the whole text, and a failure is the one that
# one thread meets first.

# A few megabytes in which line ends meet everything that a conversion
# carries from one character to the next: a text ending in a control word,
# math runs on both sides, a base letter and a mark, marks and letters of
# other scripts at a line's start, CR LF, ligature pairs.
threaded_text <- function() {
  corpus <- vapply(list.files(test_path("fixtures", "corpus"), full.names = TRUE), function(path) {
    text <- readChar(path, file.size(path), useBytes = TRUE)
    Encoding(text) <- "UTF-8"
    text
  }, "")
  seams <- c("\u00e6\nx", "x\u2264\n\u2265y", "e\n\u0301a", "\u03bd\n\u03bd", "\\\n-", "-\n-",
             "\u00e6\r\n\u05d0", "\u2264\n", "\n\u0300", "\u200f\n\u4e2d", "t\u0323\n\u1e17")
  unit <- paste(c(corpus, seams), collapse = "\n")
  paste(rep(unit, ceiling(3e6 / nchar(unit, "bytes"))), collapse = "")
}

convert_with_threads <- function(input, threads, ...) {
  withr::local_options(inkmorph.threads = threads)
  out <- withr::local_tempfile()
  inkmorph_file(input, out, ...)
  read_bytes(out)
}

string_with_threads <- function(text, threads, ...) {
  withr::local_options(inkmorph.threads = threads)
  to_latex(text, ...)
}

test_that("every number of threads gives the bytes of one conversion, file and string alike", {
  text <- threaded_text()
  # A line with no line feed in it, and lines that each begin with a mark,
  # leave no place to cut: one thread converts them, chunk after chunk.
  one_line <- gsub("\n", " ", text, fixed = TRUE)
  marked_lines <- gsub("\n", "\n\u0301", text, fixed = TRUE)
  settings <- list(list(), list(from = "latex"), list(from = "bibtex", math = "dollar"),
                   list(from = "table"), list(from = "table", math = "ensuremath", spaces = "keep"),
                   list(math = "bare", spaces = "bare", fallback = "drop"), list(fallback = "keep"))
  for (case in list(text = text, one_line = one_line, marked_lines = marked_lines)) {
    input <- local_bytes_file(utf8_bytes(case))
    for (s in settings) {
      expected <- do.call(string_with_threads, c(list(case, 0L), s))
      label <- paste(c(names(s), unlist(s)), collapse = " ")
      expect_identical(do.call(string_with_threads, c(list(case, 3L), s)), expected,
                       label = paste(label, "string, threads 3"))
      for (threads in c(0L, 1L, 3L)) {
        expect_identical(do.call(convert_with_threads, c(list(input, threads), s)), utf8_bytes(expected),
                         label = paste(label, "file, threads", threads))
      }
    }
  }
})

test_that("a failure late in a threaded conversion is the first one, with its byte and line", {
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  output <- file.path(dir, "out.tex")
  lines <- rep("<a\u00e9 \u03bd some running text", 2e5)
  # Two faults, far apart: the first one is reported.
  bad <- lapply(lines, function(line) c(utf8_bytes(line), as.raw(0x0a)))
  bad[[150001]] <- c(charToRaw("an invalid "), as.raw(0xff), charToRaw(" byte\n"))
  bad[[190001]] <- c(charToRaw("another "), as.raw(0xfe), as.raw(0x0a))
  writeBin(unlist(bad), input)
  writeLines("precious", output)
  messages <- vapply(c(0L, 3L), function(threads) {
    withr::local_options(inkmorph.threads = threads)
    conditionMessage(expect_error(inkmorph_file(input, output), class = "inkmorph_error_encoding"))
  }, "")
  expect_identical(messages[[2]], messages[[1]])
  expect_match(messages[[1]], "(line 150001)", fixed = TRUE)
  # An unmapped character under fallback "error", likewise.
  unmapped <- lines
  unmapped[170001] <- "a character without a text: \U0001F600"
  writeBin(charToRaw(enc2utf8(paste(unmapped, collapse = "\n"))), input)
  messages <- vapply(c(0L, 3L), function(threads) {
    withr::local_options(inkmorph.threads = threads)
    conditionMessage(expect_error(inkmorph_file(input, output, fallback = "error"),
                                  class = "inkmorph_error_unmapped"))
  }, "")
  expect_identical(messages[[2]], messages[[1]])
  expect_match(messages[[1]], "U\\+1F600 .* \\(line 170001\\)")
  expect_identical(readLines(output), "precious")
  expect_identical(dir_listing(dir), c("in.txt", "out.tex"))

  # One long string fails as it does in one thread, with the same fields.
  text <- rawToChar(readBin(input, "raw", file.size(input)))
  Encoding(text) <- "UTF-8"
  errors <- lapply(c(0L, 3L), function(threads) {
    expect_error(string_with_threads(c("x", text), threads, fallback = "error"), class = "inkmorph_error_unmapped")
  })
  expect_identical(conditionMessage(errors[[2]]), conditionMessage(errors[[1]]))
  expect_identical(errors[[2]][c("element", "byte", "line", "code")], errors[[1]][c("element", "byte", "line", "code")])
  expect_equal(errors[[1]]$line, 170001)
})

test_that("a wrong thread setting is one error, the same from every function that reads it", {
  input <- local_bytes_file(charToRaw("a"))
  out <- withr::local_tempfile()
  calls <- list(
    inkmorph_file = function() inkmorph_file(input, out),
    to_latex = function() to_latex("a"),
    is_alpha = function() is_alpha("a"),
    is_alpha_long = function() is_alpha(rep("a", 70000)),
    inkmorph_threads = function() inkmorph_threads()
  )
  settings <- list(
    list(option = -1, shown = "-1"), list(option = 1.5, shown = "1.5"), list(option = 2000, shown = "2000"),
    list(option = "2", shown = "\"2\""), list(option = c(1, 2), shown = "a double vector of length 2"),
    list(option = NA, shown = "NA"), list(option = TRUE, shown = "a logical vector"),
    list(variable = "-1", shown = "\"-1\""), list(variable = "two", shown = "\"two\""),
    list(variable = "1.5", shown = "\"1.5\""), list(variable = "01025", shown = "\"01025\"")
  )
  for (setting in settings) {
    if (!is.null(setting$option)) {
      withr::local_options(inkmorph.threads = setting$option)
      expected <- sprintf("the option `inkmorph.threads` must be a whole number from 0 to 1024, not %s",
                          setting$shown)
      argument <- "inkmorph.threads"
    } else {
      withr::local_options(inkmorph.threads = NULL)
      withr::local_envvar(INKMORPH_THREADS = setting$variable)
      expected <- sprintf("the environment variable `INKMORPH_THREADS` must be a whole number from 0 to 1024, not %s",
                          setting$shown)
      argument <- "INKMORPH_THREADS"
    }
    for (name in names(calls)) {
      cnd <- tryCatch(calls[[name]](), error = identity)
      label <- paste(name, "with", expected)
      expect_s3_class(cnd, "inkmorph_error_argument")
      expect_identical(conditionMessage(cnd), expected, label = label)
      expect_identical(cnd$argument, argument, label = label)
    }
  }
  withr::local_options(inkmorph.threads = NULL)
  withr::local_envvar(INKMORPH_THREADS = "2")
  expect_identical(inkmorph_threads(), 2L)
  withr::local_options(inkmorph.threads = 0)
  expect_identical(inkmorph_threads(), 0L)
  expect_output(expect_identical(inkmorph_threads(verbose = TRUE), 0L), "option `inkmorph.threads`")
})

test_that("the default count follows the limits that the environment sets", {
  skip_if_not_installed("callr")
  # The count and the rule in a fresh R with only these variables set.
  default_in <- function(set = character()) {
    env <- callr::rcmd_safe_env()
    env[c("INKMORPH_THREADS", "OMP_THREAD_LIMIT", "_R_CHECK_LIMIT_CORES_")] <- ""
    env[names(set)] <- set
    callr::r(function() {
      report <- .Call(inkmorph:::C_ThreadReport)
      list(count = report$count, rule = report$rule, usable = report$usable)
    }, env = env, libpath = .libPaths())
  }
  free <- default_in()
  expect_identical(free$count, max(min(free$usable %/% 2L, 8L, free$usable - 1L), 0L))
  cases <- list(
    list(env = c(OMP_THREAD_LIMIT = "2"), most = 1L, rule = "OMP_THREAD_LIMIT"),
    list(env = c(OMP_THREAD_LIMIT = "1"), most = 0L, rule = "OMP_THREAD_LIMIT"),
    list(env = c(OMP_THREAD_LIMIT = "many"), most = free$count, rule = free$rule),
    list(env = c(`_R_CHECK_LIMIT_CORES_` = "TRUE"), most = 1L, rule = "_R_CHECK_LIMIT_CORES_"),
    list(env = c(`_R_CHECK_LIMIT_CORES_` = "warn"), most = 1L, rule = "_R_CHECK_LIMIT_CORES_"),
    list(env = c(`_R_CHECK_LIMIT_CORES_` = "FALSE"), most = free$count, rule = free$rule)
  )
  for (case in cases) {
    got <- default_in(case$env)
    label <- paste(names(case$env), case$env)
    expect_identical(got$count, min(free$count, case$most), label = label)
    if (free$count > case$most) expect_identical(got$rule, case$rule, label = label)
  }
})
