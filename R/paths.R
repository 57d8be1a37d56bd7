# A path argument in the encoding of the file system, with `~` expanded. A
# path that the session's encoding cannot represent is an error: R would
# otherwise write "<U+00E9>" in place of the character and create or read a
# file of another name. On Windows the core takes every path as UTF-8 and
# opens it by its wide (UTF-16) form, so any name works whatever the code
# page of the session.
native_path <- function(path, arg) {
  if (.Platform$OS.type == "windows") return(path.expand(enc2utf8(path)))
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
