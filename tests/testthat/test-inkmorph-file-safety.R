# inkmorph_file() loses nothing when it fails: the output is replaced only
# by a complete conversion, every failure is a classed error naming the
# path and the reason, and no temporary file is left behind.

test_that("a missing input is a file error and the output is not touched", {
  dir <- local_dir()
  output <- file.path(dir, "out.tex")
  writeLines("precious", output)
  missing <- file.path(dir, "notes.txt")
  expect_error(
    inkmorph_file(missing, output),
    sprintf("File error: cannot open '%s': No such file or directory", missing),
    fixed = TRUE, class = "inkmorph_error_file"
  )
  expect_identical(readLines(output), "precious")
  expect_identical(dir_listing(dir), "out.tex")

  # A missing output is not created either.
  fresh <- file.path(dir, "fresh.tex")
  expect_error(inkmorph_file(missing, fresh), class = "inkmorph_error_file")
  expect_false(file.exists(fresh))
})

test_that("invalid input leaves an existing output exactly as it was", {
  dir <- local_dir()
  output <- file.path(dir, "out.tex")
  writeBin(as.raw(1:200), output)
  Sys.chmod(output, "0640")
  before <- file.info(output)
  input <- local_bytes_file(c(charToRaw(strrep("<", 3e6)), as.raw(0xFF)))
  expect_error(inkmorph_file(input, output), class = "inkmorph_error_encoding")
  expect_identical(read_bytes(output), as.raw(1:200))
  after <- file.info(output)
  expect_identical(after$mode, before$mode)
  expect_identical(after$mtime, before$mtime)
  expect_identical(dir_listing(dir), "out.tex")
})

test_that("an output that cannot be created names the output and the reason", {
  dir <- local_dir()
  input <- local_bytes_file("<")
  no_dir <- file.path(dir, "missing", "out.tex")
  expect_error(
    inkmorph_file(input, no_dir),
    sprintf("File error: cannot create '%s': No such file or directory", no_dir),
    fixed = TRUE, class = "inkmorph_error_file"
  )
  file_as_dir <- file.path(dir, "plain")
  writeLines("x", file_as_dir)
  expect_error(
    inkmorph_file(input, file.path(file_as_dir, "out.tex")),
    "File error: cannot create '.*': Not a directory", class = "inkmorph_error_file"
  )
  expect_error(inkmorph_file(input, dir), "Is a directory", class = "inkmorph_error_file")
  expect_identical(readLines(file_as_dir), "x")
  expect_identical(dir_listing(dir), "plain")
})

test_that("an unreadable input is a file error naming the reason", {
  dir <- local_dir()
  output <- file.path(dir, "out.tex")
  expect_error(inkmorph_file(dir, output),
               sprintf("File error: cannot read '%s': Is a directory", dir),
               fixed = TRUE, class = "inkmorph_error_file")
  expect_identical(dir_listing(dir), character())
})

test_that("a full device is a write error and stays a device", {
  skip_if_not(identical(unname(Sys.info()[["effective_user"]]), "root"), "mknod needs root")
  dir <- local_dir()
  # A private device with the numbers of /dev/full: a faulty replace would
  # only ever hit this copy.
  full <- file.path(dir, "full")
  status <- system2("mknod", c(shQuote(full), "c", "1", "7"))
  skip_if(status != 0, "mknod failed")
  input <- local_bytes_file(strrep("<\u00e9 text\n", 1000))
  expect_error(
    inkmorph_file(input, full),
    sprintf("File error: cannot write '%s': No space left on device", full),
    fixed = TRUE, class = "inkmorph_error_file"
  )
  expect_identical(system2("stat", c("-c", "%F", shQuote(full)), stdout = TRUE), "character special file")
  expect_identical(dir_listing(dir), "full")
})

test_that("a write past the file-size limit is EFBIG, leaves nothing behind and never ends R", {
  skip_on_os("windows")
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  output <- file.path(dir, "out.tex")
  # About 6 MB: converted block by block while earlier blocks are written.
  writeBin(rep(charToRaw("<a\u00e9 some running text, line\n"), 2e5), input)
  writeLines("precious", output)
  # The child reports the condition, then shows that it still runs and
  # that its signal mask and ignored signals are as before the call.
  code <- sprintf(
    '.libPaths(%s); library(inkmorph); options(inkmorph.threads = %%d)
     signals <- function() grep("^Sig(Blk|Ign)", readLines("/proc/self/status"), value = TRUE)
     before <- signals()
     cat(tryCatch({inkmorph_file(%s, %s); "finished"},
                  inkmorph_error_EFBIG = function(e) conditionMessage(e)), "\n")
     cat("still running, signals", if (identical(signals(), before)) "as before" else "changed", "\n")',
    paste(deparse(.libPaths()), collapse = ""), deparse(input), deparse(output)
  )
  # A limit on file sizes of 2 MB, with SIGXFSZ left at its default action
  # (which ends the process) or ignored, as a job runner may set it; in the
  # calling thread and with worker threads.
  for (trap in c("", "trap '' XFSZ; ")) {
    for (threads in c(0L, 2L)) {
      script <- sprintf("%sulimit -f 2048 && exec %s --vanilla -e %s", trap,
                        shQuote(file.path(R.home("bin"), "Rscript")), shQuote(sprintf(code, threads)))
      got <- suppressWarnings(system2("bash", c("-c", shQuote(script)), stdout = TRUE, stderr = FALSE,
                                      timeout = 120))
      label <- sprintf("%sthreads %d", trap, threads)
      expect_identical(trimws(got), c(sprintf("File error: cannot write '%s': File too large", output),
                                      "still running, signals as before"), label = label)
      expect_identical(readLines(output), "precious", label = label)
      expect_identical(dir_listing(dir), c("in.txt", "out.tex"), label = label)
    }
  }
})

test_that("a device or FIFO output is written directly, never replaced", {
  input <- local_bytes_file("<x>")
  expect_identical(inkmorph_file(input, "/dev/null"), "/dev/null")
  expect_identical(system2("stat", c("-c", "%F", "/dev/null"), stdout = TRUE), "character special file")

  dir <- local_dir()
  fifo <- file.path(dir, "pipe")
  skip_if_not_installed("processx")
  skip_if(system2("mkfifo", shQuote(fifo)) != 0, "mkfifo failed")
  reader <- processx::process$new("cat", fifo, stdout = "|")
  inkmorph_file(input, fifo, from = "table")
  reader$wait(5000)
  expect_identical(reader$read_all_output(), "\\textless x\\textgreater ")
  expect_identical(dir_listing(dir), "pipe")
})

test_that("input and output may be the same file", {
  local_utf8_ctype()
  dir <- local_dir()
  path <- file.path(dir, "same.txt")
  line <- "<caf\u00e9>\n"
  writeBin(utf8_bytes(paste0(strrep(line, 200000), "end")), path)  # several blocks
  inkmorph_file(path, path, from = "table")
  # The conversion is character by character, so the reference of the
  # repeated line is the repeated reference of one line.
  expected <- paste0(strrep(reference_latex(line), 200000), reference_latex("end"))
  expect_identical(read_bytes(path), utf8_bytes(expected))
  expect_identical(dir_listing(dir), "same.txt")
})

test_that("a replaced file keeps its permission bits; a new one follows the umask", {
  dir <- local_dir()
  input <- local_bytes_file("<")
  existing <- file.path(dir, "existing.tex")
  writeLines("old", existing)
  Sys.chmod(existing, "0604", use_umask = FALSE)
  inkmorph_file(input, existing, from = "table")
  expect_identical(format(file.info(existing)$mode), "604")
  expect_identical(readLines(existing, warn = FALSE), "\\textless ")

  old_umask <- Sys.umask("027")
  withr::defer(Sys.umask(old_umask))
  fresh <- file.path(dir, "fresh.tex")
  inkmorph_file(input, fresh)
  expect_identical(format(file.info(fresh)$mode), "640")
})

test_that("a symbolic link output replaces its target and stays a link", {
  dir <- local_dir()
  input <- local_bytes_file("<")
  dir.create(file.path(dir, "real"))
  target <- file.path(dir, "real", "target.tex")
  writeLines("old", target)
  link <- file.path(dir, "link.tex")
  file.symlink(file.path("real", "target.tex"), link)  # relative link
  inkmorph_file(input, link, from = "table")
  expect_identical(Sys.readlink(link), file.path("real", "target.tex"))
  expect_identical(readLines(target, warn = FALSE), "\\textless ")
  expect_identical(dir_listing(file.path(dir, "real")), "target.tex")

  # A dangling link: the file it names is created.
  dangling <- file.path(dir, "dangling.tex")
  file.symlink(file.path(dir, "real", "new.tex"), dangling)
  inkmorph_file(input, dangling, from = "table")
  expect_identical(readLines(file.path(dir, "real", "new.tex"), warn = FALSE), "\\textless ")
  expect_identical(Sys.readlink(dangling), file.path(dir, "real", "new.tex"))
})

test_that("arguments are checked and ~ is expanded", {
  input <- local_bytes_file("<")
  expect_error(inkmorph_file(c("a", "b"), "out"), "`input` must be a string, not a character vector of length 2",
               class = "inkmorph_error_argument")
  expect_error(inkmorph_file(input, NA_character_), "`output`", class = "inkmorph_error_argument")
  expect_error(inkmorph_file(1, "out"), class = "inkmorph_error_argument")
  expect_error(inkmorph_file(input, tempfile(), math = "inline"), "`math` must be one of",
               class = "inkmorph_error_argument")
  withr::local_envvar(HOME = local_dir())
  out <- inkmorph_file(input, "~/home.tex", from = "table")
  expect_identical(out, file.path(Sys.getenv("HOME"), "home.tex"))
  expect_identical(readLines(out, warn = FALSE), "\\textless ")
})

test_that("the conversions never change the process locale", {
  local_c_ctype()
  before <- Sys.getlocale()
  input <- local_bytes_file("\u00e9<\u4e2d")
  inkmorph_file(input, withr::local_tempfile())
  try(inkmorph_file(file.path(tempdir(), "no-such-file"), withr::local_tempfile()), silent = TRUE)
  to_latex("\u00e9<")
  expect_identical(Sys.getlocale(), before)
  expect_identical(Sys.getlocale("LC_CTYPE"), "C")
})

test_that("durable = FALSE replaces the output the same way, only without flushing it to disk", {
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  writeBin(utf8_bytes("x < y \u2264 z\n\u03bb\n"), input)
  for (durable in c(TRUE, FALSE)) {
    output <- file.path(dir, paste0("out-", durable, ".tex"))
    writeLines("old", output)
    Sys.chmod(output, "0640")
    inkmorph_file(input, output, math = "dollar", durable = durable)
    expect_identical(read_bytes(output), utf8_bytes(to_latex("x < y \u2264 z\n\u03bb\n", math = "dollar")))
    expect_identical(format(file.info(output)$mode), "640")
  }
  # A failure leaves the old output and no temporary file, as a durable call does.
  bad <- local_bytes_file(c(charToRaw("ok"), as.raw(0xFF)))
  expect_error(inkmorph_file(bad, file.path(dir, "out-FALSE.tex"), durable = FALSE),
               class = "inkmorph_error_encoding")
  expect_identical(readLines(file.path(dir, "out-FALSE.tex")), readLines(file.path(dir, "out-TRUE.tex")))
  expect_identical(dir_listing(dir), c("in.txt", "out-FALSE.tex", "out-TRUE.tex"))
  for (bad_flag in list(NA, "yes", c(TRUE, FALSE), 1L, NULL)) {
    expect_error(inkmorph_file(input, file.path(dir, "x.tex"), durable = bad_flag), "`durable`",
                 class = "inkmorph_error_argument")
  }
})

test_that("only a durable call flushes the output and its directory to disk", {
  skip_if(!nzchar(Sys.which("strace")), "strace is not available")
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  writeLines("text", input)
  syncs <- function(durable) {
    trace <- file.path(dir, "trace")
    code <- sprintf("inkmorph::inkmorph_file('%s', '%s', durable = %s)", input, file.path(dir, "out.tex"), durable)
    status <- system2("strace", c("-f", "-qq", "-e", "trace=fsync,fdatasync,sync_file_range", "-o", trace,
                                  file.path(R.home("bin"), "Rscript"), "-e", shQuote(code)),
                      stdout = FALSE, stderr = FALSE)
    skip_if(status != 0, "strace cannot trace here")
    calls <- grep("^[0-9]+ +(fsync|fdatasync)\\(", readLines(trace), value = TRUE)
    unlink(trace)
    length(calls)
  }
  expect_gte(syncs(TRUE), 2)  # the file, then the directory that records the rename
  expect_identical(syncs(FALSE), 0L)
})
