# Code points named by hexadecimal ranges such as "0531-0556" or "060C".
code_points <- function(...) {
  unlist(lapply(c(...), function(range) {
    ends <- strtoi(strsplit(range, "-", fixed = TRUE)[[1]], 16L)
    seq.int(ends[1], ends[length(ends)])
  }))
}

# The table as fixtures/latex-table.tsv records it: a header, then one line
# per row with the code point, block, mode and LaTeX text (every byte, a
# trailing space included), tab-separated. tools/regenerate.sh writes the
# fixture with this function, so the test and the writer cannot drift apart.
latex_table_lines <- function(tab = inkmorph::latex_table()) {
  c(paste("code", "block", "mode", "latex", sep = "\t"),
    sprintf("U+%04X\t%s\t%s\t%s", tab$code, tab$block, tab$mode, tab$latex))
}
