# inkmorph.sty in real documents: it must leave the meanings that LaTeX,
# hyperref, babel, memoir and beamer give their commands alone, and its own
# commands must work wherever converted text goes (running heads, case
# changes, PDF strings).

convert <- function(x) to_latex(x, math = "ensuremath", spaces = "keep")

# The lines of a TeX log that report a fault of ours: an error, a warning
# from the package, a character a font lacks, a text command in math, and
# hyperref's complaints about what it could not put into a PDF string.
log_faults <- function(log) {
  pattern <- paste(c("^!", "Package inkmorph Warning", "Missing character",
                     "invalid in math mode", "Glyph not defined in PU encoding",
                     "Token not allowed in a PDF string", "unavailable in encoding"),
                   collapse = "|")
  log[grepl(pattern, log)]
}

# The titles of a PDF's outline (its items have a parent), read with
# qpdf's JSON view.
outline_titles <- function(pdf) {
  json <- jsonlite::fromJSON(system2(Sys.which("qpdf"), shQuote(c("--json", pdf)), stdout = TRUE),
                             simplifyVector = FALSE)
  objects <- json$qpdf[[2]]
  value <- function(key) objects[[paste0("obj:", key)]]$value
  titles <- character()
  for (object in objects) {
    item <- object$value
    if (!is.list(item) || is.null(item[["/Parent"]]) || is.null(item[["/Title"]])) next
    title <- item[["/Title"]]
    if (grepl("^[0-9]+ [0-9]+ R$", title)) title <- value(title)
    titles <- c(titles, sub("^u:", "", title))
  }
  utf8::utf8_normalize(titles)
}

compile_case <- function(document, runs = 1L, support = TRUE) {
  run_pdflatex_keep(document, withr::local_tempdir(.local_envir = parent.frame()), runs, support)
}

test_that("a bookmark reads as the text that was converted", {
  skip_without_readback()
  skip_if(!nzchar(Sys.which("qpdf")), "qpdf is not available")
  skip_if_not_installed("jsonlite")
  title <- "Ti\u1ebfng Vi\u1ec7t: x \u2264 y"
  others <- c("\u0416\u0451\u043b\u0443\u0434\u044c", "\u1f00\u03c1\u03c7\u1f75", "\u01b0\u1edbc")
  document <- c(
    "\\documentclass{article}",
    latex_requirements(c(title, others)),
    "\\usepackage[bookmarks]{hyperref}",
    "\\begin{document}",
    sprintf("\\section{%s}", convert(title)),
    sprintf("\\subsection{%s}", convert(others)),
    sprintf("\\subsection{\\texorpdfstring{\\emph{%s}}{%s}}", convert(others[1]), convert(others[1])),
    "Text.",
    "\\end{document}"
  )
  result <- compile_case(document, runs = 2L)
  expect_true(result$ok)
  expect_identical(log_faults(result$log), character())
  expect_identical(outline_titles(result$pdf), utf8::utf8_normalize(c(title, others, others[1])))
})

test_that("math \\> keeps its medium space, tabbing its tab stop, Greek its breathing", {
  skip_without_readback()
  # Each pair of boxes must come out equally wide: \> against the space it
  # stands for, in inline and display math and in an amsmath alignment.
  document <- c(
    "\\documentclass{article}",
    latex_requirements("\u1f00 \u0436 \u1ea5"),
    "\\usepackage{amsmath}",
    "\\newcommand\\report[2]{\\setbox0\\hbox{#1}\\setbox2\\hbox{#2}%",
    "  \\typeout{WIDTHS \\the\\wd0|\\the\\wd2}}",
    "\\begin{document}",
    "\\report{$a\\>b$}{$a\\mskip\\medmuskip b$}",
    "\\report{$\\displaystyle x\\>y$}{$\\displaystyle x\\mskip\\medmuskip y$}",
    "$a\\>b$ \\[x\\>y\\] \\begin{align} a&\\>=b\\end{align}",
    "\\begin{tabbing} left \\= right\\\\ \\> tabbed\\end{tabbing}",
    sprintf("%s \\par", convert("\u1f00\u03c1\u03c7\u1f75 \u1f14\u03bd")),
    "\\end{document}"
  )
  result <- compile_case(document)
  expect_true(result$ok)
  expect_identical(log_faults(result$log), character())
  widths <- strsplit(sub("^WIDTHS ", "", grep("^WIDTHS ", result$log, value = TRUE)), "|", fixed = TRUE)
  expect_length(widths, 2L)
  for (w in widths) expect_identical(w[1], w[2])
  text <- system2(Sys.which("pdftotext"), shQuote(c("-enc", "UTF-8", result$pdf, "-")), stdout = TRUE)
  Encoding(text) <- "UTF-8"
  expect_true(any(reads_back("\u1f00\u03c1\u03c7\u1f75\u1f14\u03bd", text)))
  expect_true(any(grepl("^\\s*tabbed", text)))
})

# Each text row of `rows` under \MakeUppercase and under \MakeLowercase,
# both on the row's one line of the document (TeX's error names the one
# that fails).
expect_case_changes_compile <- function(rows) {
  rows <- rows[rows$mode == "text", ]
  changed <- rows
  changed$latex <- sprintf("\\MakeUppercase{%s{}} \\MakeLowercase{%s{}}", rows$latex, rows$latex)
  result <- compile_check(changed, support = TRUE)
  failed <- result$found == "none"
  expect_identical(format_code(result$code[failed]), character(),
                   label = paste(c("case changes that fail:", unique(result$error[failed])), collapse = "\n"))
}

test_that("\\MakeUppercase and \\MakeLowercase work on a text row of each block and script", {
  skip_without_pdflatex()
  expect_case_changes_compile(sample_table_rows())
})

test_that("\\MakeUppercase and \\MakeLowercase work on every text row", {
  skip_on_cran()
  skip_without_pdflatex()
  expect_case_changes_compile(latex_table())
})

test_that("memoir's running heads, beamer and babel take converted text", {
  skip_without_readback()
  # (Not đ: T1 gives Đ and Ð one glyph, which reads back as Ð.)
  vietnamese <- "Ti\u1ebfng Vi\u1ec7t \u01b0\u1edbc \u1ea5y"
  greek <- "\u1f00\u03c1\u03c7\u1f74 \u03ba\u03b1\u1f76 \u03bb\u03cc\u03b3\u03bf\u03c2"
  russian <- "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451"
  french <- "Cr\u00e8me br\u00fbl\u00e9e\u00a0: \u00e0 \u0152uvre\u00a0; x \u2264 y\u00a0!"
  hebrew <- "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"
  all <- c(vietnamese, greek, russian, french, hebrew)
  filler <- paste(rep("Filler text for a second page.", 400), collapse = " ")
  cases <- list(
    memoir = list(
      document = c(
        "\\documentclass{memoir}", latex_requirements(all), "\\pagestyle{headings}",
        "\\begin{document}", sprintf("\\chapter{%s}", convert(vietnamese)),
        sprintf("\\section{%s}", convert(greek)), filler,
        sprintf("\\section{%s}", convert(russian)), filler,
        sprintf("\\section{%s}", convert(hebrew)), filler,
        sprintf("\\textsc{%s}", convert(vietnamese)), "\\end{document}"),
      # The running heads are in capitals: the capitals must read back.
      expect = c(toupper(vietnamese), toupper(russian))),
    beamer = list(
      document = c(
        "\\documentclass{beamer}", latex_requirements(all), "\\begin{document}",
        sprintf("\\begin{frame}{%s}", convert(vietnamese)),
        sprintf("%s\\par %s\\par %s\\par $a\\>b$", convert(greek), convert(russian), convert(hebrew)),
        "\\end{frame}", "\\end{document}"),
      expect = c(vietnamese, greek, russian, hebrew)),
    babel = list(
      document = c(
        "\\documentclass{article}", latex_requirements(all),
        "\\usepackage[polutonikogreek,russian,english,french]{babel}",
        "\\begin{document}", sprintf("%s\\par", convert(french)),
        sprintf("\\foreignlanguage{polutonikogreek}{%s}\\par", convert(greek)),
        sprintf("\\foreignlanguage{russian}{%s}\\par", convert(russian)),
        sprintf("\\foreignlanguage{english}{%s}\\par", convert(vietnamese)),
        sprintf("%s\\par", convert(hebrew)), "$a\\>b$", "\\end{document}"),
      expect = c(french, greek, russian, vietnamese, hebrew))
  )
  for (name in names(cases)) {
    result <- compile_case(cases[[name]]$document, runs = 2L)
    expect_true(result$ok, label = name)
    expect_identical(log_faults(result$log), character(), label = name)
    text <- system2(Sys.which("pdftotext"), shQuote(c("-enc", "UTF-8", result$pdf, "-")),
                    stdout = TRUE)
    Encoding(text) <- "UTF-8"
    page <- readback_normalise(paste(text, collapse = ""))
    for (want in cases[[name]]$expect) {
      expect_true(grepl(readback_normalise(want), page, fixed = TRUE),
                  label = sprintf("%s: %s", name, want))
    }
  }
})

test_that("a one-letter command that a document defines keeps its meaning", {
  skip_without_readback()
  for (before in c(TRUE, FALSE)) {
    mine <- "\\renewcommand\\h{\\textbf{mine}}"
    requirements <- latex_requirements("\u1ea3")
    document <- c("\\documentclass{article}", requirements[1], if (before) mine,
                  requirements[-1], if (!before) mine, "\\begin{document}", "\\h", "\\end{document}")
    result <- compile_case(document)
    expect_true(result$ok)
    text <- system2(Sys.which("pdftotext"), shQuote(c("-enc", "UTF-8", result$pdf, "-")), stdout = TRUE)
    expect_true(any(grepl("mine", text)), label = if (before) "defined before" else "defined after")
  }
  # Left alone, T5's hook above works in T1 text.
  result <- compile_case(c("\\documentclass{article}", latex_requirements("\u1ea3"),
                           "\\begin{document}", convert("\u1ea3 \u1ebb"), "\\end{document}"))
  expect_true(result$ok)
})

test_that("the core knows the commands that the installed inkmorph.sty defines", {
  # The core decides which rows need the package from a generated list; a
  # package edited without regenerating the list would name the wrong rows.
  ns <- asNamespace("inkmorph")
  expect_identical(ns$support_facts()$commands, ns$support_defined_commands())
})

test_that("latex_requirements() names only what the characters need", {
  cases <- list(
    list("abc", character()),
    list("a/b # 50% {x} ~", character()),
    # Signs whose glyphs read back as another text are drawn in spans,
    # which need accsupp and the support package.
    list("\u2264 \u221e", character()),
    list("\u2264 \u2211 \u221e", c("\\usepackage{accsupp}", "\\usepackage{inkmorph}")),
    list("caf\u00e9", "\\usepackage[T1]{fontenc}"),
    list("\u2254", c("\\usepackage{mathtools}", "\\usepackage{accsupp}", "\\usepackage{inkmorph}")),
    list("\u2202", c("\\usepackage{accsupp}", "\\usepackage{inkmorph}")),
    list("\u0436", c("\\usepackage[T2A,T1]{fontenc}", "\\usepackage{inkmorph}")),
    list("\u05e9\u05dc\u05d5\u05dd", "\\usepackage{inkmorph}"),
    list("\u0259", c("\\usepackage[T1]{fontenc}", "\\usepackage{tipa}", "\\usepackage{accsupp}",
                     "\\usepackage{inkmorph}"))
  )
  for (case in cases) {
    expect_identical(latex_requirements(case[[1]]), case[[2]], label = case[[1]])
  }
  got <- latex_requirements("a\u00e9\u2264\u05d0", details = TRUE)
  expect_identical(got$needs, c("\\usepackage[T1]{fontenc}", NA, "\\usepackage{inkmorph}")[
    match(got$char, c("\u00e9", "\u2264", "\u05d0"))])
  expect_error(latex_requirements("a", inline = NA), class = "inkmorph_error_argument")
})

test_that("inline support definitions make a document that stands alone", {
  expect_identical(latex_requirements("abc", inline = TRUE), character())
  cyrillic <- latex_requirements("\u0436", inline = TRUE)
  expect_false("\\usepackage{inkmorph}" %in% cyrillic)
  expect_identical(cyrillic[c(2, length(cyrillic))], c("\\makeatletter", "\\makeatother"))
  expect_true("\\inkmorph@symbol{T2A}{\\cyrzh}" %in% cyrillic)
  # Only what the text needs: no Hebrew, Greek or other Cyrillic letters.
  expect_false(any(grepl("inkmorph@heb|textalpha|CYRZH", cyrillic)))

  skip_without_readback()
  lines <- c(readLines(test_path("fixtures", "running-text.txt"), encoding = "UTF-8"),
             "\u05e9\u05dc\u05d5\u05dd \u0686\u06af \u2202 \u2254 \u1ea3")
  preamble <- latex_requirements(lines, inline = TRUE)
  expect_false(any(grepl("usepackage\\{inkmorph\\}", preamble)))
  document <- c("\\documentclass{article}", preamble, "\\usepackage{hyperref}",
                "\\begin{document}", sprintf("\\section{%s}", convert(lines[2])),
                paste0(convert(lines), "\\par"), "\\end{document}")
  # Without inkmorph.sty on TeX's path.
  result <- compile_case(document, runs = 2L, support = FALSE)
  expect_true(result$ok)
  expect_identical(log_faults(result$log), character())
  if (nzchar(Sys.which("qpdf")) && requireNamespace("jsonlite", quietly = TRUE)) {
    expect_identical(outline_titles(result$pdf), utf8::utf8_normalize(lines[2]))
  }
})
