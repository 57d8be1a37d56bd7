#' Convert a UTF-8 file to LaTeX
#'
#' Reads the UTF-8 text file `input` and writes its LaTeX conversion to
#' `output`, as [to_latex()] converts a string: by default plain text that
#' compiles with pdfLaTeX under [latex_requirements()]'s preamble
#' (`from = "text"`). Give `from = "latex"` for a `.tex` or `.bib` file,
#' whose ASCII (braces, commands, `@`, `=`) must stay untouched,
#' `from = "bibtex"` for a `.bib` file whose converted characters BibTeX
#' must take as one letter each (each in a brace group, `{\'e}`), and
#' `from = "table"` for the built-in table's exact bytes (each character
#' with a row becomes its text, every other byte is copied). The conversion
#' streams in blocks, so its memory does not grow with the size of the
#' file; a letter and the combining marks after it are taken together even
#' across the blocks.
#'
#' Nothing is lost when a conversion fails. The text is written to a
#' temporary file in the output's directory, flushed to disk and renamed
#' over `output` only when the whole input has been converted; the new file
#' keeps the permission bits of the file it replaces, and its owner and
#' group where the caller may set them (otherwise, as for any new file, the
#' caller's). On any failure the temporary file is removed and an existing
#' `output` is left as it was. `input` and `output` may be the same file.
#' When `output` is a symbolic link, the file it points to is replaced.
#'
#' A target that cannot be replaced faithfully is refused, never written
#' halfway: a file the caller may not write (error class
#' `inkmorph_error_EACCES`, as `cp` refuses it), a file in a directory the
#' caller may not write (`inkmorph_error_EACCES`: the temporary file cannot
#' be created beside it), and a file with other hard links
#' (`inkmorph_error_EMLINK`: a replacement would split them). Write to a
#' new file and copy it in such cases.
#'
#' Streams are written through, never replaced. An `output` that names a
#' descriptor of the R process (`/dev/stdout`, `/dev/stderr`, `/dev/fd/N`,
#' `/proc/self/fd/N`, also through a link), or a file that the process
#' already has open for writing (such as the file its standard output is
#' redirected to), is written through that descriptor at its current
#' position, after what R printed before; a redirection that appends keeps
#' what the file held. Writing into the input that is being read is
#' refused (`inkmorph_error_EINVAL`). An existing `output` that is another
#' device or a FIFO is written directly. A pipe whose reader goes away
#' ends the conversion with `inkmorph_error_EPIPE`.
#'
#' A FIFO or device as `input` or `output` may make the conversion wait
#' (for a writer, for a reader, for room in a pipe); it waits in short
#' polls, so it can be interrupted at any time, and then cleans up as on
#' any failure. An input that never ends (`/dev/zero`) runs until it is
#' interrupted or the disk fills.
#'
#' The temporary file is named `.<output name>.inkmorph-<pid>-<token>` (the
#' name part shortened where the whole would pass the directory's limit on
#' name length, so any `output` name that fits works) and is locked while
#' the conversion runs. A process killed outright (`SIGKILL`, `SIGTERM`)
#' cannot remove its temporary file; the next successful conversion to the
#' same `output` removes the temporary files of this pattern that belong to
#' the caller, carry the id of a process that has ended, and are locked by
#' none. A live conversion's file is never touched, nor a file that only
#' looks like a temporary one: the token (16 hexadecimal digits) ends in a
#' check over the rest of the name that this package computes, and a name
#' made otherwise (a copy named `.out.tex.inkmorph-123-backup`) fits it by a
#' chance of one in four billion. (A directory in which
#' no such file was found is looked through again only after a second, so
#' that a job converting many files into one directory does not list it
#' once per file; a file left within that second is removed later.)
#'
#' Paths are used in the native encoding of the session: a path that it
#' cannot represent (a non-ASCII name in a C locale) is an error of class
#' `inkmorph_error_encoding`, and no file of a mangled name is created.
#'
#' Failures are errors of class `inkmorph_error_file` (an input that cannot
#' be opened or read, an output that cannot be created, written, flushed or
#' renamed; the message starts with `"File error"` and gives the path and
#' the system's reason; a second class names the system's error, such as
#' `inkmorph_error_ENOENT`, and the fields `path` and `errno` hold both) or `inkmorph_error_encoding` (bytes that are not
#' UTF-8; the message gives the byte position, counted from 1, and the
#' line). Both inherit from `inkmorph_error`; their fields are listed in
#' [inkmorph_conditions]. A conversion can be
#' interrupted; it then cleans up in the same way. The process locale is
#' never changed.
#'
#' @param input Path of the UTF-8 text file to convert. `~` is expanded.
#' @param output Path of the file to write. `~` is expanded.
#' @param from What the file holds: `"text"` (the default), `"latex"`,
#'   `"table"` or `"bibtex"`; see [to_latex()].
#' @param math How the texts of math-mode characters are written; see
#'   [to_latex()]. The default, `"ensuremath"`, wraps each run in
#'   `\ensuremath{...}`.
#' @param spaces Whether a word space or line end after a text that ends in
#'   a control word is kept in the typeset result; see [to_latex()]. The
#'   default, `"keep"`, keeps it.
#' @param fallback What is written for a character that has no LaTeX text:
#'   `"placeholder"` (the default), `"keep"`, `"drop"` or `"error"`; see
#'   [to_latex()]. Under `"error"` the error of class
#'   `inkmorph_error_unmapped` gives the path, byte and line of the
#'   character, and `output` is left as it was.
#' @param engine The TeX engine the text is for: `"pdflatex"` (the
#'   default), `"xelatex"` or `"lualatex"`, as for [to_latex()] (the option
#'   `inkmorph.engine` decides when it is left at its default).
#' @param ligatures Whether the ASCII quotes, hyphens and commas of plain text
#'   print as typed (`"break"`, the default) or form TeX's quote and dash
#'   ligatures (`"tex"`); see [to_latex()].
#' @param durable Whether the new output is flushed to disk before it
#'   replaces the old one. With `TRUE` (the default), once the call has
#'   returned the new output survives a crash of the system or a power
#'   loss, and at any moment before that the file is either the old output
#'   or the complete new one: the text is written to a temporary file,
#'   flushed to disk (`fsync()`), renamed over `output`, and the rename is
#'   flushed too. With `FALSE` both flushes are skipped, which makes each
#'   call much cheaper on a disk (a job of many small files): other
#'   processes still only ever see the old or the complete new output, and
#'   a crash of R alone loses nothing, but after a crash of the system or a
#'   power loss in the following seconds (until the system writes its cache
#'   back) `output` may be the old file, or an empty or partly written new
#'   one, and a temporary file may be left beside it. An output that is
#'   written directly (a device or FIFO) is never flushed.
#' @section Bibliographies:
#' For BibTeX, convert a `.bib` with `from = "bibtex"` and take its
#' preamble from `latex_requirements(file = ..., from = "bibtex")`. For
#' biblatex with biber, do not convert it: biber reads the UTF-8 `.bib` as
#' it is and writes UTF-8 into the `.bbl`, which `inkmorph.sty` prints (its
#' declarations of typed characters; preamble from
#' `latex_requirements(file = ..., typed = TRUE)`). See the section
#' "Typed text and bibliographies" of [to_latex()].
#'
#' @section Windows:
#' Paths are taken as UTF-8 and opened by their wide (UTF-16) form with the
#' `\\?\` prefix, so that names the session's code page cannot spell and
#' paths longer than 260 characters work.
#'
#' With `durable = TRUE` the temporary file is flushed to disk
#' (`FlushFileBuffers()`) before it is moved over `output` by
#' `MoveFileExW()` with `MOVEFILE_WRITE_THROUGH`, which returns only once
#' the move is on the disk. NTFS journals the move, so after a crash of the
#' system or a power loss `output` is the old file or the complete new one,
#' and once the call has returned it is the new one. With `FALSE` the flush
#' is skipped (the move still writes through). As everywhere, a drive whose
#' own write cache is not protected against power loss may lose what it
#' reported as written.
#'
#' A target that another program holds open without sharing it for writing
#' and deleting (an editor, a PDF viewer, a virus scanner at that moment)
#' is refused with `inkmorph_error_EBUSY` (a sharing violation) before
#' anything is written, or when the move is refused because the program
#' opened it meanwhile; the target is left as it was and the temporary file
#' removed. A read-only target is refused (`inkmorph_error_EACCES`), as is
#' a target with other hard links (`inkmorph_error_EMLINK`). The
#' replacement keeps the target's attributes (hidden, system, archive, not
#' indexed) and an access control list set on the file itself; one
#' inherited from the folder is inherited by the new file alike.
#'
#' `NUL`, `CON` (the console) and named pipes (`\\.\pipe\NAME`) are written
#' in place, as is a file that the process's standard output or error is
#' redirected to. A device name that Windows reserves, used as a file name
#' (`AUX`, `PRN`, `COM1` to `COM9`, `LPT1` to `LPT9`, `CON` or `NUL` with
#' an extension or in a folder), is refused with `inkmorph_error_EINVAL`. A
#' write into a pipe whose reader does not read cannot be interrupted, and
#' a temporary file left by a process that was killed is not removed by
#' later conversions.
#' @section Threads:
#' A large file (over half a megabyte, read from and written to plain
#' files) is converted by worker threads, chunk by chunk, while the calling
#' thread reads and writes; the output is the same bytes as from one
#' thread. The option `inkmorph.threads` (or, when it is not set, the
#' environment variable `INKMORPH_THREADS`) sets how many workers
#' there are: by default half the processors the process may use, from 1
#' to 8, within the limits that [inkmorph_threads()] describes;
#' `options(inkmorph.threads = 0)` converts in the calling thread alone.
#' [to_latex()] converts a string of a megabyte or more the same way.
#' Text without line ends is converted by one worker, since a chunk can
#' only be handed to another thread where a line begins.
#'
#' @param to `"latex"` (the default) converts Unicode text to LaTeX;
#'   `"text"` reads a LaTeX (`from = "latex"`, taken when `from` is left
#'   alone) or BibTeX (`from = "bibtex"`) file back as UTF-8 Unicode text,
#'   as [from_latex()] reads a string, streamed in bounded memory; math is
#'   then read as Unicode and `math`, `spaces` and `fallback` do not apply.
#' @param unknown Under `to = "text"`: what becomes of a control sequence
#'   without a meaning, as in [from_latex()].
#' @return The output path (with `~` expanded), invisibly.
#' @seealso [to_latex()] for character vectors.
#' @export
#' @examples
#' sample <- system.file("examples", "sample.txt", package = "inkmorph")
#' out <- tempfile(fileext = ".tex")
#' inkmorph_file(sample, out)
#' writeLines(readLines(out, n = 3, encoding = "UTF-8"))
#'
#' # A BibTeX file keeps its braces and commands; its converted
#' # characters are brace-protected.
#' bib <- tempfile(fileext = ".bib")
#' writeLines(enc2utf8("@book{k1911, title = {\u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1}}"),
#'            bib, useBytes = TRUE)
#' inkmorph_file(bib, out, from = "bibtex")
#' readLines(out)
#' unlink(c(bib, out))
inkmorph_file <- function(input, output, from = c("text", "latex", "table", "bibtex"),
                          math = c("ensuremath", "bare", "dollar"), spaces = c("keep", "bare"),
                          fallback = c("placeholder", "keep", "drop", "error"), durable = TRUE,
                          engine = c("pdflatex", "xelatex", "lualatex"), ligatures = c("break", "tex"),
                          to = c("latex", "text"), unknown = c("keep", "drop", "error")) {
  check_string(input, "input")
  check_string(output, "output")
  to <- check_choice(to, c("latex", "text"), "to")
  unknown <- check_choice(unknown, c("keep", "drop", "error"), "unknown")
  if (to == 2L) return(decode_file(input, output, from, math, unknown, durable))
  codes <- conversion_codes(from, math, spaces, fallback, engine, ligatures)
  check_flag(durable, "durable")
  input <- native_path(input, "input")
  output <- native_path(output, "output")
  .Call(C_InkmorphFileStyled, input, output, codes$from, codes$math, codes$spaces, codes$fallback, codes$engine,
        codes$ligatures, durable, conversion_threads())
  invisible(output)
}

# inkmorph_file(to = "text"): a LaTeX or BibTeX file read back as Unicode,
# streamed by the same reader as from_latex(); math is read as Unicode.
decode_file <- function(input, output, from, math, unknown, durable) {
  if (identical(from, eval(formals(inkmorph_file)$from))) from <- "latex"
  from <- check_choice(from, c("latex", "bibtex"), "from")
  if (!identical(math, eval(formals(inkmorph_file)$math))) {
    abort_argument("math", "left at its default when `to` is \"text\"", math)
  }
  check_flag(durable, "durable")
  input <- native_path(input, "input")
  output <- native_path(output, "output")
  .Call(C_InkmorphFileDecode, input, output, from, 1L, unknown, durable)
  invisible(output)
}
