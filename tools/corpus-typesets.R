# The share of lines of the multilingual corpus (tests/testthat/fixtures/
# corpus, rebuilt by tools/make-test-corpus.sh) that typeset with pdfLaTeX,
# under three settings of to_latex(): the table's own rule with bare math
# and spaces (the defaults before plain-text input), the same with
# math = "ensuremath" and spaces = "keep", and today's defaults. Each line
# is converted alone and compiled under latex_requirements() of its file
# read with the setting's `from`, with \tracinglostchars=3.
#
#   R_LIBS=/tmp/lib Rscript tools/corpus-typesets.R [corpus-dir]
#
# Prints one line per file and setting, then the totals.
#
# With --engine (a comma-separated list of pdflatex, xelatex, lualatex),
# the defaults under each engine instead (to_latex(engine = ) and
# latex_requirements(engine = ) of each file): the lines that typeset, and
# of all lines those that pdftotext reads back as themselves, strictly
# (NFC on both sides, white space and the bidirectional marks pdftotext
# adds ignored) and after compatibility mapping (NFKC: Arabic letters that
# a PDF names by their presentation forms count):
#
#   R_LIBS=/tmp/lib Rscript tools/corpus-typesets.R --engine pdflatex,xelatex,lualatex [corpus-dir]
args <- commandArgs(trailingOnly = TRUE)
engines <- NULL
if (length(args) >= 2 && args[1] == "--engine") {
  engines <- strsplit(args[2], ",", fixed = TRUE)[[1]]
  args <- args[-(1:2)]
}
corpus <- if (length(args)) args[1] else file.path("tests", "testthat", "fixtures", "corpus")
ns <- asNamespace("inkmorph")
env <- new.env(parent = ns)
sys.source(file.path("tests", "testthat", "helper-compile-check.R"), envir = env)
sys.source(file.path("tests", "testthat", "helper-corpus.R"), envir = env)
sys.source(file.path("tests", "testthat", "helper-engines.R"), envir = env)

if (!is.null(engines)) {
  work <- tempfile("corpus-")
  dir.create(work)
  rows <- list()
  for (path in env$corpus_files(corpus)) {
    lines <- env$corpus_lines(path)
    for (engine in engines) {
      failed <- env$engine_failures(lines, engine, file.path(work, basename(path), engine, "typeset"))
      typeset <- !seq_along(lines) %in% failed$positions
      got <- env$engine_readback(lines, engine, file.path(work, basename(path), engine, "readback"), keep = typeset)
      strict <- typeset & env$reads_back_strictly(lines, got)
      compat <- typeset & !is.na(got) &
        utf8::utf8_normalize(env$strict_text(lines), map_compat = TRUE) ==
          utf8::utf8_normalize(env$strict_text(ifelse(is.na(got), "", got)), map_compat = TRUE)
      rows[[length(rows) + 1L]] <- data.frame(file = basename(path), engine = engine, lines = length(lines),
                                              typeset = sum(typeset), strict = sum(strict), compat = sum(compat))
      cat(sprintf("%-22s %-9s %5d lines %5d typeset %5d read back (NFC) %5d (NFKC)\n", basename(path), engine,
                  length(lines), sum(typeset), sum(strict), sum(compat)))
      for (i in utils::head(failed$positions, 3)) {
        cat(sprintf("    does not typeset: %s\n", substr(lines[i], 1, 80)))
      }
    }
  }
  unlink(work, recursive = TRUE)
  all <- do.call(rbind, rows)
  cat("\n| engine | lines | typeset | read back (NFC) | read back (NFKC) |\n|---|---|---|---|---|\n")
  for (engine in engines) {
    e <- all[all$engine == engine, ]
    n <- sum(e$lines)
    cat(sprintf("| %s | %d | %.1f %% | %.1f %% | %.1f %% |\n", engine, n, 100 * sum(e$typeset) / n,
                100 * sum(e$strict) / n, 100 * sum(e$compat) / n))
  }
  quit(save = "no")
}

settings <- list(
  "table, bare, bare" = list(from = "table", math = "bare", spaces = "bare"),
  "table, ensuremath, keep" = list(from = "table", math = "ensuremath", spaces = "keep"),
  "defaults" = list()
)
work <- tempfile("corpus-")
dir.create(work)
totals <- setNames(numeric(length(settings)), names(settings))
count <- 0
for (path in env$corpus_files(corpus)) {
  lines <- env$corpus_lines(path)
  count <- count + length(lines)
  for (name in names(settings)) {
    failed <- env$corpus_failures(lines, settings[[name]], file.path(work, basename(path), name))
    ok <- length(lines) - length(failed$positions)
    totals[[name]] <- totals[[name]] + ok
    cat(sprintf("%-22s %-24s %4d / %4d typeset\n", basename(path), name, ok, length(lines)))
  }
}
unlink(work, recursive = TRUE)
cat("\n")
for (name in names(settings)) {
  cat(sprintf("%-24s %5.1f %% of %d lines typeset\n", name, 100 * totals[[name]] / count, count))
}
