# Lines of real text typed straight into a pdfLaTeX document (characters
# beyond ASCII as UTF-8, ASCII escaped as to_latex() escapes it) under the
# preamble latex_requirements() gives for the text: the share of lines that
# typeset with the strict preamble of the corpus check, and the share whose
# PDF text (pdftotext) equals that of the same line converted by
# to_latex(). Then the compile time of a small document with and without
# the declarations of typed characters (the package option "notyped").
#
#   R_LIBS=/tmp/lib Rscript tools/typed-unicode-check.R [corpus-dir] [rounds]
#
# Prints one line per file, the totals, the lines that differ (up to 40)
# and the timings (medians).
args <- commandArgs(trailingOnly = TRUE)
corpus <- if (length(args)) args[1] else file.path("tests", "testthat", "fixtures", "corpus")
rounds <- if (length(args) > 1) as.integer(args[2]) else 11L
library(inkmorph)
ns <- asNamespace("inkmorph")
env <- new.env(parent = ns)
for (helper in c("helper-compile-check.R", "helper-corpus.R", "helper-typed.R")) {
  sys.source(file.path("tests", "testthat", helper), envir = env)
}
work <- tempfile("typed-")
dir.create(work)
total <- c(lines = 0, typeset = 0, same = 0)
differ <- character()
for (path in env$corpus_files(corpus)) {
  lines <- env$corpus_lines(path)
  got <- env$typed_comparison(lines, file.path(work, basename(path)))
  same <- !is.na(got$typed_text) & got$typed_text == got$converted_text
  typeset <- length(lines) - length(got$failed$positions)
  total <- total + c(length(lines), typeset, sum(same))
  cat(sprintf("%-22s %5d lines, %5d typeset, %5d same PDF text\n", basename(path), length(lines),
              typeset, sum(same)))
  for (i in which(!same)) {
    differ <- c(differ, sprintf("%s:%d\n  typed:     %s\n  converted: %s", basename(path), i,
                                got$typed_text[i], got$converted_text[i]))
  }
  for (k in seq_along(got$failed$positions)) {
    cat(sprintf("  does not typeset, line %d: %s\n", got$failed$positions[k], got$failed$results[[k]]$error))
  }
}
cat(sprintf("\ntotal: %d lines, %.2f %% typeset, %.2f %% the same PDF text as converted\n",
            total[["lines"]], 100 * total[["typeset"]] / total[["lines"]],
            100 * total[["same"]] / total[["lines"]]))
if (length(differ)) cat("\n", paste(utils::head(differ, 40), collapse = "\n"), "\n", sep = "")

# Compile time: a page of converted multilingual text with and without the
# declarations.
sample <- readLines(system.file("examples", "sample.txt", package = "inkmorph"), encoding = "UTF-8")
preamble <- latex_requirements(sample)
timing <- function(option) {
  dir <- file.path(work, paste0("time-", option))
  dir.create(dir)
  file.copy(latex_support_path(), dir)
  use <- sprintf("\\usepackage%s{inkmorph}", if (nzchar(option)) sprintf("[%s]", option) else "")
  document <- c("\\documentclass{article}", sub("^\\\\usepackage\\{inkmorph\\}$", use, preamble),
                "\\begin{document}", paste0(to_latex(sample), "\\par"), "\\end{document}")
  writeLines(enc2utf8(document), file.path(dir, "t.tex"), useBytes = TRUE)
  old <- setwd(dir)
  on.exit(setwd(old))
  times <- vapply(seq_len(rounds), function(i) {
    system.time(system2("pdflatex", c("-interaction=batchmode", "t.tex"), stdout = FALSE))[["elapsed"]]
  }, 0)
  median(times)
}
with_typed <- timing("")
without <- timing("notyped")
cat(sprintf("\ncompile time of %d converted lines (median of %d runs): %.3f s with the typed declarations, %.3f s without (%+.3f s)\n",
            length(sample), rounds, with_typed, without, with_typed - without))
unlink(work, recursive = TRUE)
