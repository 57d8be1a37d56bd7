# Text typed straight into a pdfLaTeX document, beside the converted route:
# each line with its characters beyond ASCII left as UTF-8 and its ASCII
# converted as to_latex() converts it (TeX's specials escaped), so that the
# two routes differ only in how those characters reach TeX. Used by the
# typed-text tests and by tools/typed-unicode-check.R, which sources it
# beside helper-compile-check.R and helper-corpus.R.

typed_lines <- function(lines) {
  vapply(lines, function(line) {
    runs <- regmatches(line, gregexpr("[\001-\177]+|[^\001-\177]+", line, perl = TRUE))[[1]]
    ascii <- !grepl("[^\001-\177]", runs, perl = TRUE)
    runs[ascii] <- to_latex(runs[ascii])
    paste(runs, collapse = "")
  }, "", USE.NAMES = FALSE)
}

# The text of each line as pdftotext reads it back: every text on a page of
# its own in one document under `preamble`, compiled in nonstop mode (a
# line that does not compile reads back as whatever TeX made of it), word
# spaces and line breaks made single spaces. NA for every line when no PDF
# came out.
page_texts <- function(preamble, texts, dir, pdflatex = Sys.which("pdflatex")) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  document <- c("\\documentclass{article}", preamble, "\\pagestyle{empty}", "\\begin{document}",
                paste0("\\noindent ", texts, "\\newpage"), "\\end{document}")
  writeLines(enc2utf8(document), file.path(dir, "pages.tex"), useBytes = TRUE)
  file.copy(latex_support_path(), dir, overwrite = TRUE)
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  suppressWarnings(system2(pdflatex, c("-interaction=nonstopmode", "-no-shell-escape", "pages.tex"),
                           stdout = FALSE, stderr = FALSE))
  if (!file.exists("pages.pdf")) return(rep(NA_character_, length(texts)))
  system2("pdftotext", c("-enc", "UTF-8", "pages.pdf", "pages.txt"))
  pages <- strsplit(paste(readLines("pages.txt", encoding = "UTF-8", warn = FALSE), collapse = "\n"),
                    "\f", fixed = TRUE)[[1]]
  pages <- trimws(gsub("\\s+", " ", pages))
  length(pages) <- length(texts)
  pages
}

# The lines of a text typed raw and converted, side by side: which raw
# lines do not typeset (the corpus check's strict preamble), and, line by
# line, whether the PDF text of the typed line equals the converted one's.
typed_comparison <- function(lines, dir, pdflatex = Sys.which("pdflatex")) {
  typed <- typed_lines(lines)
  converted <- to_latex(lines)
  preamble <- latex_requirements(lines, typed = TRUE)
  compile <- group_compiler(preamble, typed, math = FALSE, file.path(dir, "typeset"), pdflatex,
                            texinputs = dirname(latex_support_path()))
  failed <- find_failures(seq_along(typed), compile)
  list(typed = typed, failed = failed,
       typed_text = page_texts(preamble, typed, file.path(dir, "typed"), pdflatex),
       converted_text = page_texts(preamble, converted, file.path(dir, "converted"), pdflatex))
}
