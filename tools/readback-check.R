# Typesets every table row with glyph-to-Unicode mapping, reads the PDF
# back with pdftotext, and prints per block the rows that compile, that
# read back as their character, that print another text and that print the
# placeholder. With --fixture, writes the rows that compile but do not read
# back to tests/testthat/fixtures/readback-exceptions.tsv. Run from the
# package root with the package installed:
#
#   Rscript tools/readback-check.R [--fixture]
args <- commandArgs(trailingOnly = TRUE)
env <- new.env(parent = asNamespace("inkmorph"))
for (helper in list.files(file.path("tests", "testthat"), "^helper-.*\\.R$", full.names = TRUE)) {
  sys.source(helper, envir = env)
}
started <- Sys.time()
result <- env$readback_check()
cat(sprintf("%d rows in %.0f s\n\n", nrow(result),
            as.numeric(difftime(Sys.time(), started, units = "secs"))))
options(width = 200)
summary <- env$readback_summary(result)
print(summary, row.names = FALSE)
cat(sprintf("\ntotal: %d compile, %d read back, %d other text, %d placeholder, %d do not compile\n",
            sum(summary$compile), sum(summary$`reads back`), sum(summary$`other text`),
            sum(summary$placeholder), sum(summary$`does not compile`)))
other <- result[result$status == "other text", ]
if (nrow(other)) {
  cat("\nrows that print another text:\n")
  print(data.frame(code = sprintf("U+%04X", other$code), char = other$char, latex = other$latex,
                   got = other$got), row.names = FALSE)
}
if ("--fixture" %in% args) {
  path <- file.path("tests", "testthat", "fixtures", "readback-exceptions.tsv")
  env$write_readback_exceptions(result, path)
  cat(sprintf("\n%s: %d rows\n", path, nrow(other)))
}
