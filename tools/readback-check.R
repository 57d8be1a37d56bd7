# Typesets every table row with glyph-to-Unicode mapping, reads the PDF
# back with pdftotext, and compares strictly: Unicode NFC of the PDF's text
# against NFC of the character, white space ignored, nothing reordered, no
# compatibility form folded, no mark moved (what a reader's copy gives).
# Prints per block the rows that compile and that read back exactly, then
# the rows that do not. With --corpus DIR, does the same for every line of
# the text files in DIR (tools/make-test-corpus.sh writes them), by file,
# with the lines that still fail listed by cause. With --fixture, writes
# the rows that compile but do not read back strictly to
# tests/testthat/fixtures/readback-exceptions.tsv. Run from the package
# root with the package installed:
#
#   Rscript tools/readback-check.R [--fixture] [--cores N] [--corpus DIR]
args <- commandArgs(trailingOnly = TRUE)
option <- function(name, default) if (name %in% args) args[which(args == name) + 1L] else default
cores <- as.integer(option("--cores", max(1L, parallel::detectCores(), na.rm = TRUE)))
env <- new.env(parent = asNamespace("inkmorph"))
for (helper in list.files(file.path("tests", "testthat"), "^helper-.*\\.R$", full.names = TRUE)) {
  sys.source(helper, envir = env)
}
options(width = 200)
started <- Sys.time()
result <- env$readback_check(cores = cores)
cat(sprintf("%d rows in %.0f s\n\n", nrow(result),
            as.numeric(difftime(Sys.time(), started, units = "secs"))))
blocks <- unique(result$block)
summary <- data.frame(
  block = blocks,
  rows = as.vector(table(factor(result$block, blocks))),
  compile = as.vector(tapply(!is.na(result$got), factor(result$block, blocks), sum)),
  exact = as.vector(tapply(result$strict, factor(result$block, blocks), sum)),
  stringsAsFactors = FALSE
)
print(summary, row.names = FALSE)
cat(sprintf("\nstrict read-back of the rows: %d of %d compile, %d of %d read back exactly\n",
            sum(!is.na(result$got)), nrow(result), sum(result$strict), nrow(result)))
other <- result[!result$strict, ]
if (nrow(other)) {
  cat("\nrows that do not read back exactly:\n")
  print(data.frame(code = sprintf("U+%04X", other$code), char = other$char, latex = other$latex,
                   got = other$got), row.names = FALSE)
}
if ("--fixture" %in% args) {
  path <- file.path("tests", "testthat", "fixtures", "readback-exceptions.tsv")
  env$write_readback_exceptions(result, path)
  cat(sprintf("\n%s: %d rows\n", path, nrow(other)))
}

corpus <- option("--corpus", NA_character_)
if (!is.na(corpus)) {
  work <- tempfile("readback-corpus-")
  totals <- NULL
  failures <- NULL
  for (path in env$corpus_files(corpus)) {
    lines <- env$corpus_lines(path)
    r <- env$readback_lines(lines, file.path(work, basename(path)), cores = cores)
    totals <- rbind(totals, data.frame(
      file = basename(path), lines = nrow(r), typeset = sum(!is.na(r$got)), exact = sum(r$strict),
      `exact %` = round(100 * mean(r$strict), 2),
      `with placeholders` = sum(grepl("\\inkmorphunmapped{", r$latex, fixed = TRUE)),
      check.names = FALSE, stringsAsFactors = FALSE))
    if (any(!r$strict)) failures <- rbind(failures, cbind(file = basename(path), r[!r$strict, ]))
  }
  unlink(work, recursive = TRUE)
  cat("\nstrict read-back of the corpus, by file (script):\n")
  print(totals, row.names = FALSE)
  cat(sprintf("\ntotal: %d lines, %d typeset (%.2f %%), %d read back exactly (%.2f %%)\n",
              sum(totals$lines), sum(totals$typeset), 100 * sum(totals$typeset) / sum(totals$lines),
              sum(totals$exact), 100 * sum(totals$exact) / sum(totals$lines)))
  rtl <- totals$file %in% c("arabic.txt", "hebrew.txt")
  cat(sprintf("without Arabic and Hebrew: %d lines, %.2f %% exact\n", sum(totals$lines[!rtl]),
              100 * sum(totals$exact[!rtl]) / sum(totals$lines[!rtl])))
  if (!is.null(failures)) {
    cat("\nlines that do not read back exactly, by cause:\n")
    print(table(failures$file, failures$cause))
    for (cause in unique(failures$cause)) {
      f <- failures[failures$cause == cause, ]
      cat(sprintf("\n%s (%d), the first 15:\n", cause, nrow(f)))
      for (i in seq_len(min(15L, nrow(f)))) {
        cat(sprintf("  %s: %s\n    got: %s\n", f$file[i], f$line[i], f$got[i]))
      }
    }
  }
}
