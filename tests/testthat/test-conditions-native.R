# The fields that classed conditions carry beside their message.

test_that("an encoding error in a string names its element, byte and line", {
  text <- "ok\nline two\nthree \xff"
  Encoding(text) <- "UTF-8"
  doors <- list(to_latex = function(x) to_latex(x), unmapped = function(x) unmapped(x))
  for (door in names(doors)) {
    err <- expect_error(doors[[door]](c("fine", NA, text)), class = "inkmorph_error_encoding")
    expect_identical(err$element, 3L, label = door)
    expect_identical(err$byte, 19, label = door)
    expect_identical(err$line, 3, label = door)
    expect_identical(err$path, NA_character_, label = door)
  }
})

test_that("an encoding error in a file names the file, byte and line", {
  input <- local_bytes_file(c(charToRaw("one\ntwo\n\u00e9 "), as.raw(c(0xe2, 0x82, 0x41))))
  doors <- list(
    inkmorph_file = function(f) inkmorph_file(f, withr::local_tempfile(.local_envir = parent.frame(2))),
    unmapped = function(f) unmapped(file = f)
  )
  for (door in names(doors)) {
    err <- expect_error(doors[[door]](input), class = "inkmorph_error_encoding")
    expect_identical(err$element, NA_integer_, label = door)
    expect_identical(err$byte, 12, label = door)
    expect_identical(err$line, 3, label = door)
    expect_identical(err$path, input, label = door)
  }
})

test_that("a file error is classed after its errno and carries the path and errno", {
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  writeLines("text", input)
  plain <- file.path(dir, "plain")
  writeLines("not a directory", plain)
  missing <- file.path(dir, "missing.txt")
  cases <- list(
    list(call = function() inkmorph_file(missing, file.path(dir, "out")), errno = "ENOENT", value = 2L,
         path = missing),
    list(call = function() unmapped(file = missing), errno = "ENOENT", value = 2L, path = missing),
    list(call = function() inkmorph_file(input, file.path(dir, "none", "out")), errno = "ENOENT",
         value = 2L, path = file.path(dir, "none", "out")),
    list(call = function() inkmorph_file(input, dir), errno = "EISDIR", value = 21L, path = dir),
    list(call = function() inkmorph_file(input, file.path(plain, "out")), errno = "ENOTDIR", value = 20L,
         path = file.path(plain, "out"))
  )
  for (case in cases) {
    err <- expect_error(case$call(), class = "inkmorph_error_file")
    expect_identical(class(err), c(paste0("inkmorph_error_", case$errno), "inkmorph_error_file",
                                   "inkmorph_error", "error", "condition"))
    expect_identical(err$errno, case$value)
    expect_identical(err$path, case$path)
    expect_match(conditionMessage(err), paste0("^File error: cannot [a-z]+ '", case$path, "': "))
  }
})
