# The corners of replacing an output file: long names, targets the caller
# may not write, hard links, directories the caller may not write, owners.
# Permission cases run as an unprivileged user: directly, or through
# setpriv in a child process when the tests run as root.

replacement_input <- function(dir) {
  input <- file.path(dir, "in.txt")
  writeBin(charToRaw("caf\u00e9 < x\n"), input)
  input
}

test_that("a target whose name is as long as names may be gets a temporary name that fits", {
  dir <- local_dir()
  input <- replacement_input(dir)
  for (name in c(strrep("a", 230), strrep("b", 250), strrep("c", 255), paste0(strrep("d", 240), strrep("\u00e9", 7)))) {
    output <- file.path(dir, name)
    inkmorph_file(input, output, from = "table")
    expect_identical(readLines(output, encoding = "UTF-8"), "caf\\'e \\textless  x", label = nchar(name, "bytes"))
    unlink(output)
  }
  expect_identical(dir_listing(dir), "in.txt")
})

test_that("a target with other hard links is refused and every link keeps its text", {
  dir <- local_dir()
  input <- replacement_input(dir)
  target <- file.path(dir, "out.tex")
  writeLines("precious", target)
  skip_if_not(file.link(target, file.path(dir, "link.tex")), "no hard links here")
  error <- expect_error(inkmorph_file(input, target), class = "inkmorph_error_EMLINK")
  expect_identical(error$path, target)
  expect_match(conditionMessage(error), "hard links")
  expect_identical(readLines(file.path(dir, "link.tex")), "precious")
  expect_identical(readLines(target), "precious")
  expect_identical(dir_listing(dir), c("in.txt", "link.tex", "out.tex"))
})

test_that("the replacement keeps the owner where the caller may set it", {
  skip_on_os("windows")
  skip_if(Sys.info()[["effective_user"]] != "root", "only root may give a file away")
  dir <- local_dir()
  input <- replacement_input(dir)
  target <- file.path(dir, "out.tex")
  writeLines("old", target)
  expect_identical(system2("chown", c("65534:65534", shQuote(target))), 0L)
  Sys.chmod(target, "0640", use_umask = FALSE)
  inkmorph_file(input, target)
  info <- file.info(target, extra_cols = TRUE)
  expect_identical(info$uid, 65534L)
  expect_identical(info$gid, 65534L)
  expect_identical(format(info$mode), "640")
  expect_identical(dir_listing(dir), c("in.txt", "out.tex"))
})

# Runs the conversions of `targets` (relative to `dir`) as an unprivileged
# user; returns for each the class of the error, or "written".
convert_unprivileged <- function(dir, targets) {
  code <- paste0(
    "for (o in commandArgs(TRUE)) cat(tryCatch({inkmorph::inkmorph_file('in.txt', o); 'written'}, ",
    "error = function(e) class(e)[1]), '\\n')"
  )
  # The library this session loaded the package from comes first.
  libs <- paste(deparse(unique(c(dirname(find.package("inkmorph")), .libPaths()))), collapse = "")
  script <- file.path(dir, "child.R")
  # The library may lie where the unprivileged user cannot read it.
  probe <- "if (!requireNamespace('inkmorph', quietly = TRUE)) {cat('no-package\\n'); quit()}"
  writeLines(c(sprintf(".libPaths(%s)", libs), probe, code), script)
  on.exit(unlink(script))
  rscript <- file.path(R.home("bin"), "Rscript")
  if (Sys.info()[["effective_user"]] == "root") {
    skip_if(!nzchar(Sys.which("setpriv")), "running as root without setpriv")
    skip_if_not_installed("processx")
    Sys.chmod(dir, "0777", use_umask = FALSE)
    result <- processx::run("setpriv", c("--reuid=65534", "--regid=65534", "--clear-groups", rscript,
                                         "--vanilla", script, targets), wd = dir, error_on_status = FALSE)
    return(trimws(strsplit(result$stdout, "\n")[[1]]))
  }
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  trimws(system2(rscript, c("--vanilla", shQuote(script), shQuote(targets)), stdout = TRUE))
}

test_that("a read-only target and a target in a read-only directory are refused, unchanged", {
  skip_on_os("windows")
  # Where an unprivileged child can reach it (R's session directory is
  # private to its user).
  dir <- withr::local_tempfile(tmpdir = if (file.access("/tmp", 2) == 0) "/tmp" else tempdir())
  dir.create(dir)
  replacement_input(dir)
  Sys.chmod(file.path(dir, "in.txt"), "0644", use_umask = FALSE)
  writeLines("precious", file.path(dir, "ro.tex"))
  Sys.chmod(file.path(dir, "ro.tex"), "0444", use_umask = FALSE)
  dir.create(file.path(dir, "locked"))
  writeLines("precious", file.path(dir, "locked", "w.tex"))
  Sys.chmod(file.path(dir, "locked", "w.tex"), "0666", use_umask = FALSE)
  Sys.chmod(file.path(dir, "locked"), "0555", use_umask = FALSE)
  on.exit(Sys.chmod(file.path(dir, "locked"), "0755", use_umask = FALSE), add = TRUE)
  if (Sys.info()[["effective_user"]] == "root") {
    system2("chown", c("65534", shQuote(file.path(dir, "ro.tex"))))
  }
  outcome <- convert_unprivileged(dir, c("ro.tex", "locked/w.tex"))
  skip_if(identical(outcome, "no-package"), "the package library is not readable by the unprivileged user")
  expect_identical(outcome, c("inkmorph_error_EACCES", "inkmorph_error_EACCES"))
  expect_identical(readLines(file.path(dir, "ro.tex")), "precious")
  expect_identical(readLines(file.path(dir, "locked", "w.tex")), "precious")
  expect_identical(format(file.info(file.path(dir, "ro.tex"))$mode), "444")
  expect_identical(dir_listing(dir), c("in.txt", "locked", "ro.tex"))
  expect_identical(dir_listing(file.path(dir, "locked")), "w.tex")
})
