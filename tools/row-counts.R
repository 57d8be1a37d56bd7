# Keeps the row count that the documentation states equal to the table's:
# rewrites every stated count to the number of rows of the installed
# package's latex_table(), or with --check only reports the places that
# differ (exit status 1). tools/regenerate.sh runs it after a row was added
# or removed; test-latex-table.R runs the check.
#
# Usage, from the source tree:  Rscript tools/row-counts.R [--check]
args <- commandArgs(TRUE)
check <- "--check" %in% args
rows <- nrow(inkmorph::latex_table())

# Each file, and the pattern that finds the stated count in it.
stated <- list(
  "README.md" = "(?<=all )[0-9]+(?= rows compile)",
  "CONTRIBUTING.md" = "(?<=The )[0-9]+(?=-row table)",
  "R/inkmorph-package.R" = "(?<=each of )[0-9]+(?= characters)",
  "man/inkmorph-package.Rd" = "(?<=each of )[0-9]+(?= characters)",
  "R/inkmorph.R" = "(?<=table of )[0-9]+(?= characters)",
  "man/inkmorph.Rd" = "(?<=table of )[0-9]+(?= characters)"
)

wrong <- character()
for (file in names(stated)) {
  lines <- readLines(file, encoding = "UTF-8", warn = FALSE)
  hits <- regmatches(lines, gregexpr(stated[[file]], lines, perl = TRUE))
  if (!length(unlist(hits))) stop(sprintf("%s states no row count where one is expected", file))
  off <- which(vapply(hits, function(h) any(h != as.character(rows)), logical(1)))
  if (!length(off)) next
  wrong <- c(wrong, sprintf("%s:%d states %s rows, the table has %d", file, off,
                            vapply(hits[off], `[`, "", 1L), rows))
  if (!check) {
    lines <- gsub(stated[[file]], as.character(rows), lines, perl = TRUE)
    writeLines(lines, file, useBytes = TRUE)
  }
}
if (length(wrong)) {
  writeLines(wrong)
  if (check) quit(status = 1L)
}
