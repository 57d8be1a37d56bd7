# Lists the texts that the default conversion writes for more than one
# character (after NFC), in each setting of `math` and `spaces` under
# from = "text" and from = "bibtex", and the non-ASCII characters it writes
# as an ASCII text. Run from the package root with the package installed:
#
#   Rscript tools/one-to-one-check.R
#
# Prints one line per shared text and setting and exits with status 1 if
# there is any; tests/testthat/test-one-to-one.R requires the list empty.
source(file.path("tests", "testthat", "helper-one-to-one.R"))
chars <- writable_chars()
shared <- shared_texts(chars)
cat(sprintf("%d characters written, %d settings, %d shared texts\n", length(chars),
            nrow(one_to_one_settings()), nrow(shared)))
if (nrow(shared)) {
  for (i in seq_len(nrow(shared))) {
    cat(sprintf("%-6s %-10s %-4s %-40s %s\n", shared$from[i], shared$math[i], shared$spaces[i],
                shared$latex[i], shared$chars[i]))
  }
  quit(status = 1L)
}
