# XeLaTeX and LuaLaTeX: characters that a font of the preamble prints go
# out as themselves, the rest as for pdfLaTeX's plain text, and the
# preamble is fontspec's, never pdfLaTeX's.

skip_without_engine <- function(engine) {
  skip_without_pdf_tools()
  testthat::skip_if(!nzchar(Sys.which(engine)), paste(engine, "is not available"))
}

# A line of each script the fonts cover, with TeX's specials, math and a
# character that no font has.
multilingual <- c(
  latin = "Caf\u00e9 \\ {x} 50% $5 #1 a_b ~ ^ \"Bucure\u0219ti\" -- Tie\u0301ng Vi\u1ec7t",
  greek = "\u1f21 \u1fa0\u03b4\u03ae \u0398\u03b5\u03c3\u03c3\u03b1\u03bb\u03bf\u03bd\u03af\u03ba\u03b7",
  cyrillic = "\u0401\u0436 \u041a\u0438\u0457\u0432 \u049a\u0430\u0437\u0430\u049b",
  hebrew = "\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05dc\u05dd \u05d2\u05d3\u05d5\u05dc",
  arabic = "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645 \u0641\u0627\u0631\u0633\u06cc",
  thai = "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22",
  georgian = "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8 \u0540\u0561\u0575\u0565\u0580\u0565\u0576",
  math = "x \u2264 y, \u2200 \u03b5 > 0 \u21d2 \u221e \u2713 \u2192",
  unmapped = "CJK \u4e2d\u6587"
)

test_that("a Unicode engine writes what its fonts print as UTF-8 and escapes TeX's specials", {
  local_utf8_ctype()
  cases <- list(
    list("Caf\u00e9 \u0436 \u1f21", "Caf\u00e9 \u0436 \u1f21"),
    list("\\ {x} 50% $ # _ & ~ ^", "\\textbackslash{} \\{x\\} 50\\% \\textdollar{} \\# \\_ \\& \\textasciitilde{} \\^{ }"),
    list("\"a\" ~", "\\textquotedbl{}a\\textquotedbl{} \\textasciitilde{}"),
    list("x \u2264 y \u2200", "x \\ensuremath{\u2264} y \\ensuremath{\u2200}"),
    list("e\u0301 \u0301", "e\u0301 \u0301"),
    list("a\u200fb\ufeff", "ab"),
    list("\u4e2d", "\\inkmorphunmapped{4E2D}")
  )
  for (engine in c("xelatex", "lualatex")) {
    for (case in cases) {
      expect_identical(to_latex(case[[1]], engine = engine), case[[2]], label = paste(engine, case[[1]]))
    }
    # LuaTeX's ligatures pass over an empty group; a kern parts the pair.
    expect_identical(to_latex("a -- b ,,", engine = engine),
                     if (engine == "lualatex") "a -\\kern0pt- b ,\\kern0pt," else "a -{}- b ,{},")
    expect_identical(to_latex("\u4e2d", engine = engine, fallback = "keep"), "\u4e2d")
    expect_identical(to_latex("a\u4e2d", engine = engine, fallback = "drop"), "a")
    expect_error(to_latex(c("ok", "a\u4e2d"), engine = engine, fallback = "error"), class = "inkmorph_error_unmapped")
    expect_identical(to_latex("x \u2264 y", engine = engine, math = "bare"), "x \u2264 y")
    # LaTeX input: ASCII untouched, as under pdfLaTeX.
    expect_identical(to_latex("\\emph{\"\u0436\"} $\u2264$", from = "latex", engine = engine),
                     "\\emph{\"\u0436\"} $\u2264$")
    expect_identical(to_latex("{\u0436}", from = "bibtex", engine = engine), "{{\u0436}}")
  }
  # The file route writes the same bytes, through worker threads too.
  text <- strrep(paste(multilingual, collapse = "\n"), 2000)
  input <- withr::local_tempfile(fileext = ".txt")
  output <- withr::local_tempfile(fileext = ".tex")
  writeLines(enc2utf8(text), input, useBytes = TRUE)
  inkmorph_file(input, output, engine = "xelatex")
  expect_identical(readLines(output, encoding = "UTF-8"), to_latex(readLines(input, encoding = "UTF-8"), engine = "xelatex"))
})

test_that("the engine comes from the argument, else the option, and the table's rule takes none", {
  local_utf8_ctype()
  withr::local_options(inkmorph.engine = "lualatex")
  expect_identical(to_latex("\u0436"), "\u0436")
  expect_identical(to_latex("\u0436", engine = "pdflatex"), "\\cyrzh{}")
  expect_false(any(grepl("fontenc", latex_requirements("\u0436"))))
  withr::local_options(inkmorph.engine = "context")
  expect_error(to_latex("a"), "`inkmorph.engine` must be one of", class = "inkmorph_error_argument")
  withr::local_options(inkmorph.engine = NULL)
  expect_error(to_latex("a", from = "table", engine = "xelatex"), "from = \"table\"", class = "inkmorph_error_argument")
  expect_identical(inkmorph:::pdf_engine_of(c("--self-contained", "--pdf-engine", "xelatex")), "xelatex")
  expect_identical(inkmorph:::pdf_engine_of("--pdf-engine=/usr/bin/lualatex"), "lualatex")
  expect_null(inkmorph:::pdf_engine_of(c("--self-contained")))
})

test_that("a Unicode engine's preamble loads the fonts of the scripts present and nothing of pdfLaTeX's", {
  local_utf8_ctype()
  for (engine in c("xelatex", "lualatex")) {
    lines <- latex_requirements(multilingual, engine = engine)
    expect_false(any(grepl("fontenc|inputenc|\\{inkmorph\\}", lines)), label = engine)
    expect_identical(lines[1], "\\usepackage{fontspec}")
    for (family in c("Noto Serif Hebrew", "Noto Naskh Arabic", "Noto Serif Thai", "Noto Serif Georgian",
                     "Noto Serif Armenian")) {
      expect_true(any(grepl(family, lines, fixed = TRUE)), label = paste(engine, family))
    }
    expect_true("\\usepackage{unicode-math}" %in% lines)
    expect_true(any(startsWith(lines, "\\providecommand*\\inkmorphunmapped")))
    # Only what the text needs: Latin alone needs the main font only.
    expect_identical(latex_requirements("caf\u00e9", engine = engine),
                     c("\\usepackage{fontspec}", "\\setmainfont{Noto Serif}"))
    expect_identical(latex_requirements("abc", engine = engine), character())
  }
  expect_true(any(grepl("bidi=basic", latex_requirements(multilingual["hebrew"], engine = "lualatex"))))
  expect_false(any(grepl("bidi", latex_requirements(multilingual["thai"], engine = "lualatex"))))
  expect_true("\\TeXXeTstate=1" %in% latex_requirements(multilingual["arabic"], engine = "xelatex"))
  details <- latex_requirements(c("\u0436", "\u4e2d", "\u2264"), engine = "xelatex", details = TRUE)
  expect_identical(details$needs, c("\\setmainfont{Noto Serif}", "\\usepackage{unicode-math}",
                                    "\\providecommand*\\inkmorphunmapped[1]{\\fbox{\\footnotesize U+#1}}"))
})

for (engine in c("xelatex", "lualatex")) {
  test_that(paste("a multilingual sample typesets under", engine, "with no missing character and reads back"), {
    skip_on_cran()
    skip_without_engine(engine)
    skip_if_not_installed("utf8")
    local_utf8_ctype()
    dir <- withr::local_tempdir()
    failed <- engine_failures(unname(multilingual), engine, file.path(dir, "typeset"))
    expect_identical(failed$positions, integer(), label = paste(engine, "lines that do not typeset"))
    # Read back: pdftotext takes the points of pointed Hebrew off their
    # letters and names joined Arabic letters by presentation forms (and a
    # lam-alef ligature by one of its letters), so the right-to-left lines
    # read back here are unpointed and without that ligature; the words must
    # come out in their order.
    sample <- multilingual
    sample[["hebrew"]] <- "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d2\u05d3\u05d5\u05dc"
    sample[["arabic"]] <- "\u0639\u0644\u064a\u0643\u0645 \u0641\u0627\u0631\u0633\u06cc"
    got <- engine_readback(unname(sample), engine, file.path(dir, "readback"))
    got[names(sample) == "arabic"] <- utf8::utf8_normalize(got[names(sample) == "arabic"], map_compat = TRUE)
    back <- reads_back_strictly(unname(sample), got)
    names(back) <- names(sample)
    expect_true(all(back[names(back) != "unmapped"]), label = paste(names(back)[!back], collapse = ", "))
    # The placeholder prints the code point.
    expect_identical(strict_text(got[names(sample) == "unmapped"]), "CJKU+4E2DU+6587")
  })
}

for (engine in c("xelatex", "lualatex")) {
  test_that(paste("an R Markdown document with latex_engine:", engine, "prints every character"), {
    skip_on_cran()
    skip_if_not_installed("rmarkdown")
    skip_if_not_installed("knitr")
    skip_if_not(rmarkdown::pandoc_available(), "pandoc is not available")
    skip_without_engine(engine)
    local_utf8_ctype()
    dir <- withr::local_tempdir()
    rmd <- file.path(dir, "doc.Rmd")
    writeLines(enc2utf8(c(
      "---", "output:", "  pdf_document:", paste("    latex_engine:", engine), "    keep_tex: true", "---", "",
      "```{r, echo = FALSE, results = 'asis'}",
      "x <- c('\u2200 x \u2203 y: x \u2212 y \u21d2 x \u2264 \u221e', 'Nguy\u1ec5n \u1f21 \u0401\u0436 \u05e9\u05dc\u05d5\u05dd')",
      "cat(inkmorph::to_latex(x), sep = '\\n\\n')",
      "```", "",
      "Inline: `r inkmorph::latex_inline('caf\u00e9 \u2264 \u0e44\u0e17\u0e22')`."
    )), rmd, useBytes = TRUE)
    withr::local_options(tinytex.clean = FALSE)  # keep the log
    pdf <- rmarkdown::render(rmd, quiet = TRUE, envir = new.env())
    log <- readLines(list.files(dir, "\\.log$", full.names = TRUE)[1], warn = FALSE)
    expect_false(any(grepl("Missing character", log)), label = paste(grep("Missing character", log, value = TRUE), collapse = "\n"))
    tex <- readLines(file.path(dir, "doc.tex"), encoding = "UTF-8")
    # pandoc's template has its own fontenc line, for pdfLaTeX only.
    expect_false(any(grepl("T2A|LGR|T5|\\{inkmorph\\}", tex)))
    expect_true(any(grepl("Noto Serif Hebrew", tex, fixed = TRUE)))
    expect_false(file.exists(file.path(dir, "inkmorph.sty")))
    text <- strict_text(paste(pdf_lines(pdf), collapse = ""))
    for (part in c("\u2200x\u2203y:x\u2212y\u21d2x\u2264\u221e", "Nguy\u1ec5n\u1f21\u0401\u0436", "caf\u00e9\u2264\u0e44\u0e17\u0e22")) {
      expect_true(grepl(part, text, fixed = TRUE), label = part)
    }
  })
}
