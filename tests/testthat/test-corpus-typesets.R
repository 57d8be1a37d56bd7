# Real multilingual text (manual pages, dictionaries, locale data and
# Compose lines in the table's scripts) typesets line by line with the
# defaults, under the preamble that latex_requirements() gives for it.

test_that("every line of the corpus typesets with the defaults", {
  skip_without_pdflatex()
  dir <- local_dir()
  for (path in corpus_files(test_path("fixtures", "corpus"))) {
    lines <- corpus_lines(path)
    failed <- corpus_failures(lines, list(), file.path(dir, basename(path)))
    report <- vapply(seq_along(failed$positions), function(i) {
      sprintf("line %d: %s\n  TeX: %s", failed$positions[i], lines[failed$positions[i]],
              failed$results[[i]]$error)
    }, "")
    expect(length(failed$positions) == 0L,
           sprintf("%s: %d of %d lines do not typeset:\n%s", basename(path), length(failed$positions),
                   length(lines), paste(report, collapse = "\n")))
  }
})
