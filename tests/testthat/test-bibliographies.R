# Bibliographies with names in many scripts under pdfLaTeX: biblatex with
# biber reads the .bib in UTF-8 as it is (biber decodes LaTeX macros back,
# so a converted .bib is not for it) and writes UTF-8 names that
# inkmorph.sty's declarations of typed characters print; BibTeX reads the
# .bib that inkmorph_file(from = "bibtex") writes.

# Authors (family, given), titles and years: Latin with accents,
# Vietnamese, Greek, Cyrillic and Hebrew.
multiscript_entries <- data.frame(
  key = c("zola", "kieu", "adams", "oz", "cavafy", "erdos", "tolstoy"),
  family = c("Zola", "Nguy\u1ec5n", "Adams", "\u05e2\u05d5\u05d6",
             "\u039a\u03b1\u03b2\u03ac\u03c6\u03b7\u03c2", "Erd\u0151s", "\u0422\u043e\u043b\u0441\u0442\u043e\u0439"),
  given = c("\u00c9mile", "Du", "Douglas", "\u05e2\u05de\u05d5\u05e1",
            "\u039a\u03c9\u03bd\u03c3\u03c4\u03b1\u03bd\u03c4\u03af\u03bd\u03bf\u03c2", "P\u00e1l", "\u041b\u0435\u0432"),
  title = c("Germinal", "Truy\u1ec7n Ki\u1ec1u", "Mostly Harmless",
            "\u05e1\u05d9\u05e4\u05d5\u05e8 \u05e2\u05dc \u05d0\u05d4\u05d1\u05d4",
            "\u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1", "Versek az \u0150szr\u0151l",
            "\u0412\u043e\u0439\u043d\u0430 \u0438 \u043c\u0438\u0440"),
  year = c("1885", "1820", "1992", "2002", "1911", "1975", "1869"),
  stringsAsFactors = FALSE
)

multiscript_bib <- function(entries = multiscript_entries) {
  sprintf("@book{%s, author = {%s, %s}, title = {%s}, year = {%s}}", entries$key, entries$family,
          entries$given, entries$title, entries$year)
}

# pdftotext's text of a PDF as one string, single spaces, without the
# marks it adds around right-to-left runs.
pdf_one_string <- function(pdf) {
  out <- system2("pdftotext", c("-enc", "UTF-8", shQuote(pdf), "-"), stdout = TRUE)
  Encoding(out) <- "UTF-8"
  text <- gsub("[\u200e\u200f\u202a-\u202e]", "", paste(out, collapse = " "))
  trimws(gsub("\\s+", " ", nfc(text)))
}

# Typesets `bib` (lines of a .bib in UTF-8) with `backend`: "biber"
# (biblatex, the .bib as it is) or "bibtex" (the style plain, the .bib
# converted with from = "bibtex"), under the preamble latex_requirements()
# gives for the .bib. Returns the bibliography's text.
bibliography_text <- function(bib, backend) {
  dir <- local_dir(.local_envir = parent.frame())
  source <- file.path(dir, "source.bib")
  writeLines(enc2utf8(bib), source, useBytes = TRUE)
  file.copy(latex_support_path(), dir)
  wide <- "\\pdfpagewidth=60cm \\textwidth=55cm \\hyphenpenalty=10000 \\pagestyle{empty}"
  if (backend == "biber") {
    file.copy(source, file.path(dir, "refs.bib"))
    cite <- c("\\usepackage[backend=biber]{biblatex}", "\\addbibresource{refs.bib}")
    bibliography <- "\\printbibliography"
  } else {
    inkmorph_file(source, file.path(dir, "refs.bib"), from = "bibtex")
    cite <- character()
    bibliography <- c("\\bibliographystyle{plain}", "\\bibliography{refs}")
  }
  preamble <- if (backend == "biber") {
    latex_requirements(file = source, typed = TRUE)
  } else {
    latex_requirements(file = source, from = "bibtex")
  }
  writeLines(c("\\documentclass{article}", preamble, cite, wide,
               "\\begin{document}", "\\nocite{*}", bibliography, "\\end{document}"),
             file.path(dir, "doc.tex"))
  run <- function(command, args) withr::with_dir(dir, system2(command, args, stdout = FALSE, stderr = FALSE))
  pdflatex <- c("-interaction=nonstopmode", "-halt-on-error", "doc.tex")
  expect_identical(run("pdflatex", pdflatex), 0L)
  expect_identical(run(backend, "doc"), 0L)
  for (i in 1:2) status <- run("pdflatex", pdflatex)
  log <- readLines(file.path(dir, "doc.log"), warn = FALSE)
  expect(status == 0L, paste(c("pdflatex failed:", grep("^!", log, value = TRUE)), collapse = "\n"))
  pdf_one_string(file.path(dir, "doc.pdf"))
}

# What each entry reads back as when its name and title are converted by
# to_latex() and typeset in running text: "Given Family. Title. Year.", or
# where `name` is FALSE "Title. Year." alone. All on one page and after a
# label, as in the bibliography, so that pdftotext orders the runs of each
# line as it does there.
converted_entries <- function(entries, name = TRUE) {
  dir <- local_dir(.local_envir = parent.frame())
  file.copy(latex_support_path(), dir)
  lines <- ifelse(rep_len(name, nrow(entries)), sprintf("%s %s. ", entries$given, entries$family), "")
  lines <- sprintf("%s%s. %s.", lines, entries$title, entries$year)
  writeLines(enc2utf8(c("\\documentclass{article}", latex_requirements(lines),
                        "\\pdfpagewidth=60cm \\textwidth=55cm \\pagestyle{empty}", "\\begin{document}",
                        paste0("\\noindent [x] ", to_latex(lines), "\\par"), "\\end{document}")),
             file.path(dir, "ref.tex"), useBytes = TRUE)
  withr::with_dir(dir, system2("pdflatex", c("-interaction=nonstopmode", "ref.tex"), stdout = FALSE,
                               stderr = FALSE))
  read <- system2("pdftotext", c("-enc", "UTF-8", shQuote(file.path(dir, "ref.pdf")), "-"), stdout = TRUE)
  Encoding(read) <- "UTF-8"
  read <- trimws(gsub("\\s+", " ", nfc(gsub("[\u200e\u200f\u202a-\u202e]", "", read))))
  sub("^\\[x\\] ", "", grep("^\\[x\\] ", read, value = TRUE))
}

# Each expected entry is in the text, and they come in the order given.
expect_entries_in_order <- function(text, expected, keys) {
  at <- vapply(expected, function(e) regexpr(e, text, fixed = TRUE)[[1]], 0L, USE.NAMES = FALSE)
  expect(all(at > 0L), sprintf("not in the bibliography: %s\nits text: %s",
                               paste(keys[at < 0L], collapse = ", "), text))
  expect(!is.unsorted(at[at > 0L]), sprintf("entries out of order: %s\nits text: %s",
                                            paste(keys[order(at)], collapse = ", "), text))
}

test_that("biblatex and biber take a UTF-8 .bib in five scripts: every name reads back, sorted", {
  skip_without_pdf_tools()
  skip_if(!nzchar(Sys.which("biber")), "biber is not available")
  skip_if(!nzchar(Sys.which("kpsewhich")) ||
            !nzchar(system2("kpsewhich", "biblatex.sty", stdout = TRUE)), "biblatex is not installed")
  text <- bibliography_text(multiscript_bib(), "biber")
  # biber's Unicode collation: Latin (accents after their base letters),
  # then Greek, Cyrillic and Hebrew.
  sorted <- multiscript_entries[match(c("adams", "erdos", "kieu", "zola", "cavafy", "tolstoy", "oz"),
                                      multiscript_entries$key), ]
  # biblatex joins given and family name with its own delimiter, not a word
  # space, which ends a right-to-left run: each Hebrew name is a run of its
  # own, set left to right of the other. The names are read back one by one.
  # The converted title sets its year inside the title's right-to-left
  # run, which biblatex's punctuation ends: its words are read back one by
  # one too, after every other entry.
  hebrew <- sorted$key == "oz"
  expect_entries_in_order(text, converted_entries(sorted[!hebrew, ]), sorted$key[!hebrew])
  words <- nfc(c(sorted$family[hebrew], sorted$given[hebrew], strsplit(sorted$title[hebrew], " ")[[1]]))
  for (word in words) expect_match(text, word, fixed = TRUE)
  expect_gt(regexpr(words[1], text, fixed = TRUE), regexpr(nfc(sorted$family[sorted$key == "tolstoy"]), text, fixed = TRUE))
})

test_that("BibTeX takes the converted .bib: every name reads back, Latin names sorted", {
  skip_without_pdf_tools()
  skip_if(!nzchar(Sys.which("bibtex")), "bibtex is not available")
  text <- bibliography_text(multiscript_bib(), "bibtex")
  # purify$ keeps only the ASCII letters of a name: Latin names sort by
  # them; the Greek and Cyrillic ones keep none and come first, by year.
  # The Hebrew letters, each in a brace group of its own, are set one by
  # one, left to right: that entry is not read back here.
  sorted <- multiscript_entries[match(c("tolstoy", "cavafy", "adams", "erdos", "kieu", "zola"),
                                      multiscript_entries$key), ]
  expect_entries_in_order(text, converted_entries(sorted), sorted$key)
})
