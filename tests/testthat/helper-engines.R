# Typesetting converted text under each engine and reading it back: the
# engine tests and tools/corpus-typesets.R --engine use these. Each line is
# its own paragraph; a line counts as typeset when the engine compiles it
# under latex_requirements() of the whole text with the compile check's
# strict preamble (a glyph missing from the font stops the run), and as
# read back when pdftotext gives the line's own text.

engine_binary <- function(engine) Sys.which(engine)

# The lines of `lines` that do not typeset under `engine`, with what TeX
# said: as corpus_failures(), with the engine's conversion and preamble.
engine_failures <- function(lines, engine, dir) {
  texts <- to_latex(lines, engine = engine)
  preamble <- latex_requirements(lines, engine = engine)
  compile <- group_compiler(preamble, texts, math = FALSE, dir, engine_binary(engine),
                            texinputs = dirname(latex_support_path()))
  find_failures(seq_along(texts), compile)
}

# Both sides as the read-back compares them: NFC, no white space, and none
# of the bidirectional embeddings and marks that pdftotext puts around
# right-to-left text (the conversion drops them from the input as well).
strict_text <- function(x) {
  x <- utf8::utf8_normalize(x)
  gsub("[\\s\u200e\u200f\u202a-\u202e\u2066-\u2069]+", "", x, perl = TRUE)
}

# pdftotext's text of each of `lines` typeset under `engine` (NA for a line
# left out, `keep` FALSE), one tagged paragraph each. pdfLaTeX gets glyph
# names mapped to Unicode, as its read-back check does.
engine_readback <- function(lines, engine, dir, keep = rep(TRUE, length(lines))) {
  texts <- to_latex(lines, engine = engine)
  preamble <- c(latex_requirements(lines, engine = engine),
                if (engine == "pdflatex") "\\input{glyphtounicode}\\pdfgentounicode=1")
  at <- which(keep)
  document <- c("\\documentclass{article}", preamble, "\\pagestyle{empty}", "\\begin{document}",
                sprintf("\\noindent R%d:\\ %s\\par", at, texts[at]), "\\end{document}")
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  writeLines(enc2utf8(document), "lines.tex", useBytes = TRUE)
  env <- paste0("TEXINPUTS=", shQuote(paste0(dirname(latex_support_path()), ":")))
  suppressWarnings(system2(engine_binary(engine), shQuote(c("-interaction=nonstopmode", "lines.tex")),
                           env = env, stdout = FALSE, stderr = FALSE))
  out <- rep(NA_character_, length(lines))
  if (!file.exists("lines.pdf")) return(out)
  text <- system2(Sys.which("pdftotext"), shQuote(c("-enc", "UTF-8", "-nopgbrk", "lines.pdf", "-")), stdout = TRUE)
  Encoding(text) <- "UTF-8"
  text <- gsub("\\p{Cf}", "", text, perl = TRUE)
  # pdftotext puts the tag of a line it reads right to left at its end.
  tag <- "(^|\\s)R([0-9]+):(\\s|$)"
  tagged <- grepl(tag, text, perl = TRUE)
  group <- cumsum(tagged)
  joined <- vapply(split(text[group > 0], group[group > 0]), paste, "", collapse = " ")
  at <- as.integer(sub(paste0(".*?", tag, ".*"), "\\2", joined, perl = TRUE))
  out[at] <- sub(tag, " ", joined, perl = TRUE)
  out
}

# Whether each line reads back as itself.
reads_back_strictly <- function(lines, got) !is.na(got) & strict_text(lines) == strict_text(got)
