# The corpus check: converts each line of a text with some settings of
# to_latex() and compiles the lines under latex_requirements() of the
# whole text and the support package, with the compile check's strict
# preamble (\tracinglostchars=3: a glyph missing from the font stops the
# run). Used by the corpus test and by tools/corpus-typesets.R, which
# sources it beside helper-compile-check.R.

corpus_files <- function(dir) list.files(dir, pattern = "\\.txt$", full.names = TRUE)

corpus_lines <- function(path) {
  lines <- readLines(path, encoding = "UTF-8", warn = FALSE)
  lines[nzchar(lines)]
}

# The positions of the `lines` that do not typeset under `settings` (a list
# of to_latex() arguments), with what TeX said for each. The requirements
# are read with the settings' `from`, as a user of those settings would.
corpus_failures <- function(lines, settings, dir, pdflatex = Sys.which("pdflatex")) {
  texts <- do.call(to_latex, c(list(lines), settings))
  from <- if (is.null(settings$from)) "text" else settings$from
  preamble <- latex_requirements(lines, from = from)
  compile <- group_compiler(preamble, texts, math = FALSE, dir, pdflatex,
                            texinputs = dirname(latex_support_path()))
  find_failures(seq_along(texts), compile)
}
