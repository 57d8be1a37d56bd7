# Helpers for the whole-text conversion tests.

# What the conversion must write for a text, built independently of the
# converter: the text split into characters, each mapped by inkmorph()
# (its row's text, or the character itself when it has no row). Call it
# under a UTF-8 character-type locale (local_utf8_ctype()).
reference_latex <- function(text) {
  codes <- utf8ToInt(enc2utf8(text))
  if (length(codes) == 0L) return("")
  chars <- intToUtf8(codes, multiple = TRUE)
  out <- vapply(chars, function(ch) enc2utf8(inkmorph(ch)), "", USE.NAMES = FALSE)
  paste0(out, collapse = "")
}

# Writes raw bytes (or a string's UTF-8 bytes) to a new temporary file.
local_bytes_file <- function(bytes, .local_envir = parent.frame()) {
  path <- withr::local_tempfile(.local_envir = .local_envir)
  if (is.character(bytes)) bytes <- charToRaw(enc2utf8(bytes))
  writeBin(bytes, path)
  path
}

read_bytes <- function(path) readBin(path, "raw", file.size(path))

utf8_bytes <- function(text) charToRaw(enc2utf8(text))

# The file door's output for a text, as raw bytes.
convert_via_file <- function(bytes, ...) {
  input <- local_bytes_file(bytes)
  output <- withr::local_tempfile()
  inkmorph_file(input, output, ...)
  read_bytes(output)
}

# The names in a directory, hidden ones included, for "nothing left behind".
dir_listing <- function(dir) sort(list.files(dir, all.files = TRUE, no.. = TRUE))

# A fresh directory removed when the test ends.
local_dir <- function(.local_envir = parent.frame()) {
  dir <- withr::local_tempfile(.local_envir = .local_envir)
  dir.create(dir)
  dir
}

# A long conversion to stop part-way: in a fresh directory, `big.txt` of
# about 100 MB of mixed text and a target `out.tex` that holds "precious".
local_long_conversion <- function(.local_envir = parent.frame()) {
  dir <- local_dir(.local_envir = .local_envir)
  files <- list(dir = dir, input = file.path(dir, "big.txt"), output = file.path(dir, "out.tex"))
  writeBin(rep(charToRaw("<a\u00e9 \u4e2d some running text, line\n"), 3e6), files$input)
  writeLines("precious", files$output)
  files
}

# The table's own rule, for the tests of the table's texts and of the math
# and spaces settings on them: from = "table", with its exact-bytes defaults.
to_latex_table <- function(x, ...) to_latex(x, from = "table", ...)
convert_via_file_table <- function(bytes, ...) convert_via_file(bytes, from = "table", ...)

