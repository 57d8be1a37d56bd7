# Outputs and inputs that are not plain files: the standard streams of a
# child R process (redirected to a file or a pipe), FIFOs that make a
# conversion wait, and processes killed in the middle of one. Every case
# runs in a child process; none may leave a temporary file behind.

# R code that gives a child the library paths of this process.
lib_paths_code <- function() sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = ""))

# Runs `code` in a child Rscript through `sh -c`, with `redirect` appended
# to the Rscript command, in `dir`. Returns processx's result.
run_child_shell <- function(dir, code, redirect = "") {
  skip_if_not_installed("processx")
  rscript <- file.path(R.home("bin"), "Rscript")
  script <- file.path(dir, "child.R")
  writeLines(c(lib_paths_code(), "library(inkmorph)", code), script)
  command <- sprintf("cd %s && %s --vanilla %s %s", shQuote(dir), shQuote(rscript), shQuote(script), redirect)
  result <- processx::run("sh", c("-c", command), error_on_status = FALSE, timeout = 120)
  unlink(script)
  result
}

stream_input <- function(dir) {
  input <- file.path(dir, "in.txt")
  writeBin(charToRaw("caf\u00e9 \u2264 x < y\n"), input)
  input
}
# What the defaults make of the input, as the file conversion must write it.
converted_line <- to_latex("caf\u00e9 \u2264 x < y")

test_that("an output naming a standard stream is written through it, never replaced", {
  skip_on_os("windows")
  cases <- list(
    list(output = "/dev/stdout", redirect = ">> log.txt", keep = TRUE),
    list(output = "/dev/stdout", redirect = "> log.txt", keep = FALSE),
    list(output = "/dev/fd/1", redirect = ">> log.txt", keep = TRUE),
    list(output = "/dev/stderr", redirect = "2>> log.txt", keep = TRUE),
    # the file itself, which the process's standard output appends to
    list(output = "log.txt", redirect = ">> log.txt", keep = TRUE)
  )
  for (case in cases) {
    dir <- local_dir()
    stream_input(dir)
    log <- file.path(dir, "log.txt")
    writeLines("LOG 1", log)
    code <- sprintf('cat("before\\n"); inkmorph_file("in.txt", "%s"); cat("after\\n")', case$output)
    if (grepl("^2", case$redirect)) code <- sprintf('message("before"); inkmorph_file("in.txt", "%s"); message("after")', case$output)
    result <- run_child_shell(dir, code, case$redirect)
    label <- paste(case$output, case$redirect)
    expect_identical(result$status, 0L, label = label)
    expected <- c(if (case$keep) "LOG 1", "before", converted_line, "after")
    expect_identical(readLines(log, encoding = "UTF-8"), expected, label = label)
    expect_identical(dir_listing(dir), c("in.txt", "log.txt"), label = label)
  }
})

test_that("an output naming a standard stream that is a pipe is written to the pipe", {
  skip_on_os("windows")
  skip_if_not_installed("processx")
  dir <- local_dir()
  input <- stream_input(dir)
  for (output in c("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/dev/stderr")) {
    # processx hands the child pipes for its standard output and error.
    child <- processx::run(file.path(R.home("bin"), "Rscript"),
                           c("--vanilla", "-e", sprintf("%s; inkmorph::inkmorph_file(%s, %s)",
                                                         lib_paths_code(), deparse(input), deparse(output))),
                           error_on_status = FALSE, wd = dir)
    got <- if (output == "/dev/stderr") child$stderr else child$stdout
    expect_identical(child$status, 0L, label = output)
    expect_identical(got, paste0(converted_line, "\n"), label = output)
  }
  expect_identical(dir_listing(dir), "in.txt")
})

test_that("a reader that closes the pipe ends the conversion with an error, not a signal", {
  skip_on_os("windows")
  dir <- local_dir()
  writeBin(rep(charToRaw("caf\u00e9 < x\n"), 2e5), file.path(dir, "in.txt"))
  code <- c('r <- tryCatch(inkmorph_file("in.txt", "/dev/stdout"), error = function(e) class(e)[1])',
            'message("outcome: ", r)')
  result <- run_child_shell(dir, code, "2> err.txt | head -c 10 > /dev/null")
  expect_match(readLines(file.path(dir, "err.txt")), "^outcome: inkmorph_error_EPIPE$", all = FALSE)
  expect_identical(dir_listing(dir), c("err.txt", "in.txt"))
})

test_that("a conversion that waits on a FIFO can be interrupted and leaves nothing behind", {
  skip_on_os("windows")
  skip_if_not_installed("callr")
  skip_if_not_installed("processx")
  skip_if(!nzchar(Sys.which("mkfifo")), "no mkfifo")
  cases <- list(
    list(name = "input FIFO without a writer", input = "fifo", output = "out.tex", writer = FALSE),
    list(name = "input FIFO with an idle writer", input = "fifo", output = "out.tex", writer = TRUE),
    list(name = "output FIFO without a reader", input = "in.txt", output = "fifo", writer = FALSE)
  )
  for (case in cases) {
    dir <- local_dir()
    stream_input(dir)
    writeLines("precious", file.path(dir, "out.tex"))
    fifo <- file.path(dir, "fifo")
    expect_identical(system2("mkfifo", shQuote(fifo)), 0L)
    writer <- NULL
    if (case$writer) {
      # Holds the FIFO open for writing and writes nothing.
      writer <- processx::process$new("sh", c("-c", sprintf("exec 3> %s; exec sleep 60", shQuote(fifo))))
    }
    child <- callr::r_bg(function(dir, input, output) {
      setwd(dir)
      tryCatch({
        inkmorph::inkmorph_file(input, output)
        "finished"
      }, interrupt = function(e) "interrupted")
    }, args = list(dir = dir, input = case$input, output = case$output))
    Sys.sleep(2)  # long enough to be stuck in the wait
    expect_true(child$is_alive(), label = case$name)
    child$interrupt()
    child$wait(10000)
    alive <- child$is_alive()
    if (alive) child$kill()
    if (!is.null(writer)) writer$kill()
    expect_false(alive, label = case$name)
    if (!alive) expect_identical(child$get_result(), "interrupted", label = case$name)
    expect_identical(readLines(file.path(dir, "out.tex")), "precious", label = case$name)
    expect_identical(dir_listing(dir), c("fifo", "in.txt", "out.tex"), label = case$name)
  }
})

test_that("a FIFO input with a writer is converted to its end", {
  skip_on_os("windows")
  skip_if_not_installed("processx")
  skip_if(!nzchar(Sys.which("mkfifo")), "no mkfifo")
  dir <- local_dir()
  input <- stream_input(dir)
  fifo <- file.path(dir, "fifo")
  expect_identical(system2("mkfifo", shQuote(fifo)), 0L)
  # The writer comes a moment after the conversion has started waiting.
  writer <- processx::process$new("sh", c("-c", sprintf("sleep 1; cat %s > %s", shQuote(input), shQuote(fifo))))
  on.exit(writer$kill(), add = TRUE)
  out <- file.path(dir, "out.tex")
  inkmorph_file(fifo, out)
  expect_identical(readLines(out, encoding = "UTF-8"), converted_line)
  expect_identical(dir_listing(dir), c("fifo", "in.txt", "out.tex"))
})

test_that("temporary files of killed conversions are removed by the next one, live ones and look-alikes kept", {
  skip_on_os("windows")
  skip_if_not_installed("processx")
  dir <- local_dir()
  input <- stream_input(dir)
  out <- file.path(dir, "out.tex")
  temporaries <- function(target) grep(sprintf("^\\.%s\\.inkmorph-", target), dir_listing(dir), value = TRUE)
  # A child converting `from` into `target`, until its temporary file shows.
  converting <- function(from, target) {
    before <- temporaries(target)
    child <- processx::process$new(file.path(R.home("bin"), "Rscript"),
                                   c("--vanilla", "-e", sprintf("%s; inkmorph::inkmorph_file(%s, %s)",
                                                                 lib_paths_code(), deparse(from),
                                                                 deparse(file.path(dir, target)))))
    deadline <- Sys.time() + 60
    while (Sys.time() < deadline && child$is_alive() && !length(setdiff(temporaries(target), before))) {
      Sys.sleep(0.01)
    }
    child
  }
  killed <- function(child) {
    child$kill()  # SIGKILL, in the middle of writing
    child$wait(10000)
    child
  }
  # Conversions of an endless input killed outright, one into the target
  # and one into another file of the folder.
  dead <- killed(converting("/dev/zero", "out.tex"))
  stale <- temporaries("out.tex")
  skip_if(length(stale) != 1L, "the killed conversion left nothing to clean")
  expect_match(stale, sprintf("^\\.out\\.tex\\.inkmorph-%d-[0-9a-f]{16}$", dead$get_pid()))
  other <- temporaries("other.tex")
  other_dead <- killed(converting("/dev/zero", "other.tex"))
  other <- setdiff(temporaries("other.tex"), other)
  # A live conversion into the target, waiting for more of a FIFO's input.
  fifo <- file.path(dir, "fifo")
  skip_if(system2("mkfifo", shQuote(fifo)) != 0, "mkfifo failed")
  writer <- processx::process$new("sh", c("-c", sprintf("(echo x; sleep 60) > %s", shQuote(fifo))))
  on.exit(writer$kill(), add = TRUE)
  live_child <- converting(fifo, "out.tex")
  on.exit(live_child$kill(), add = TRUE)
  live <- setdiff(temporaries("out.tex"), stale)
  expect_length(live, 1L)
  # The user's own files that fit the pattern of the name, with the id of
  # the dead process: a backup, and a token whose check is wrong.
  token <- sub(".*-", "", stale)
  wrong <- paste0(substr(token, 1, 15), if (substr(token, 16, 16) == "0") "1" else "0")
  look_alikes <- sprintf(".out.tex.inkmorph-%d-%s", dead$get_pid(), c("backup", "0123456789abcdef", wrong))
  for (name in look_alikes) writeLines("the user's own", file.path(dir, name))

  inkmorph_file(input, out)
  expect_identical(readLines(out, encoding = "UTF-8"), converted_line)
  expect_identical(dir_listing(dir), sort(c("fifo", "in.txt", "out.tex", other, live, look_alikes)))
  for (name in look_alikes) expect_identical(readLines(file.path(dir, name)), "the user's own")
})
