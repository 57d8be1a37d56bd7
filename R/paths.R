# A path argument in the encoding of the file system, with `~` expanded. A
# path that the session's encoding cannot represent is an error: R would
# otherwise write "<U+00E9>" in place of the character and create or read a
# file of another name.
native_path <- function(path, arg) {
  native <- enc2native(path)
  if (!identical(enc2utf8(native), enc2utf8(path))) {
    abort_inkmorph(
      sprintf("`%s` cannot be represented in the native encoding of this session", arg),
      "inkmorph_error_encoding", element = NA_integer_, byte = NA_real_, line = NA_real_,
      path = path
    )
  }
  path.expand(native)
}

# The bytes of the UTF-8 file `file` as one UTF-8 string, for the callers
# that need its text whole. A file that cannot be read, or that is not
# UTF-8, gives the errors of unmapped(file = ): the scan runs first (on a
# regular file; a FIFO or device can be read only once). NUL bytes have no
# row and are dropped rather than ending the text.
read_utf8_file <- function(file) {
  path <- native_path(file, "file")
  if (!file.exists(path) || dir.exists(path) || utils::file_test("-f", path)) {
    .Call(C_UnmappedFile, path, match("table", rule_choices("from")))
    bytes <- readBin(path, "raw", n = file.size(path))
  } else {
    connection <- file(path, "rb")
    on.exit(close(connection))
    chunks <- list()
    repeat {
      chunk <- readBin(connection, "raw", n = 1048576L)
      if (!length(chunk)) break
      chunks[[length(chunks) + 1L]] <- chunk
    }
    bytes <- unlist(chunks)
  }
  text <- rawToChar(bytes[bytes != as.raw(0L)])
  if (!validUTF8(text)) {
    abort_inkmorph(sprintf("invalid UTF-8 in '%s'", path), "inkmorph_error_encoding",
                   element = NA_integer_, byte = NA_real_, line = NA_real_, path = path)
  }
  Encoding(text) <- "UTF-8"
  text
}
