# knitr and R Markdown: inline raw LaTeX, the preamble registered with
# knitr, the support package beside the document, and the vignette knitted
# to PDF and read back.

raw_text <- function(x) as.character(unclass(x))

test_that("latex_inline() wraps converted text in pandoc's raw LaTeX form", {
  cases <- list(
    list(x = "caf\u00e9", raw = "`caf\\'e`{=latex}"),
    # \` (the grave accent) holds a backtick: the fence is one longer.
    list(x = "\u00e8re", raw = "``\\`ere``{=latex}"),
    # Pandoc trims a code span's end spaces: the space that ends a final
    # control word becomes {}, a word space becomes a control space.
    list(x = "\u03bb", raw = "`\\textlambda{}`{=latex}"),
    list(x = " a ", raw = "`{\\ }a{\\ }`{=latex}"),
    list(x = c("a", NA, "b"), raw = "`a NA b`{=latex}"),
    list(x = factor("\u00e9"), raw = "`\\'e`{=latex}"),
    list(x = NA, raw = "`NA`{=latex}")
  )
  for (case in cases) {
    out <- latex_inline(case$x)
    expect_s3_class(out, "knit_asis")
    expect_identical(raw_text(out), case$raw, label = deparse(case$x))
  }
  expect_identical(raw_text(latex_inline("\u2264", math = "dollar")), "`$\\leq $`{=latex}")
  # A span that starts or ends with a backtick (LaTeX that passes ASCII
  # through) is padded with a space, which pandoc removes.
  expect_identical(raw_text(inkmorph:::raw_latex_span("`a`")), "`` `a` ``{=latex}")
  expect_error(latex_inline(1), class = "inkmorph_error_argument")
  # Nothing to write is empty text, not an empty code span.
  for (empty in list(NULL, character(), "", "\u200f")) {
    expect_identical(raw_text(latex_inline(empty)), "", label = deparse(empty))
  }
})

# Knits `lines` (an .Rnw document, which knitr renders to LaTeX) in a fresh
# folder; returns the folder and the LaTeX dependencies registered.
knit_rnw <- function(lines) {
  dir <- withr::local_tempdir(.local_envir = parent.frame())
  withr::with_dir(dir, knitr::knit(text = lines, quiet = TRUE, envir = new.env()))
  list(dir = dir, meta = knitr::knit_meta(class = "latex_dependency", clean = TRUE))
}

dependency_lines <- function(meta) {
  vapply(meta, function(d) {
    opts <- if (length(d$options)) sprintf("[%s]", paste(d$options, collapse = ",")) else ""
    sprintf("\\usepackage%s{%s}", opts, d$name)
  }, "")
}

test_that("in a LaTeX knit, the preamble of all text converted so far is registered, inkmorph last", {
  skip_if_not_installed("knitr")
  skip_if_not_installed("rmarkdown")
  knitr::knit_meta(clean = TRUE)
  greek <- "\u03bb\u03cc\u03b3\u03bf\u03c2"
  russian <- "\u0436\u0438\u0437\u043d\u044c"
  knitted <- knit_rnw(c(
    "<<>>=",
    sprintf("a <- inkmorph::to_latex('%s')", greek),
    "knitr::knit_meta_add(list(rmarkdown::latex_dependency('booktabs')))",
    sprintf("b <- inkmorph::to_latex(data.frame(w = '%s'))", russian),
    "@"
  ))
  lines <- dependency_lines(knitted$meta)
  ours <- setdiff(lines, "\\usepackage{booktabs}")
  # inkmorph.sty is loaded from the installed package: nothing is copied.
  installed <- sprintf("\\usepackage{%s/inkmorph}", dirname(latex_support_files()[1]))
  expect_identical(ours, sub("\\usepackage{inkmorph}", installed, latex_requirements(paste(greek, russian)), fixed = TRUE))
  expect_true("\\usepackage{booktabs}" %in% lines)
  expect_identical(lines[length(lines)], installed)
  expect_identical(dir_listing(knitted$dir), character())
})

test_that("outside a LaTeX knit nothing is registered or copied", {
  skip_if_not_installed("knitr")
  knitr::knit_meta(clean = TRUE)
  dir <- withr::local_tempdir()
  withr::with_dir(dir, {
    to_latex("\u03bb")
    md <- knitr::knit(text = "`r inkmorph::latex_inline('caf\u00e9')` and `r inkmorph::to_latex('\u0436')`",
                      quiet = TRUE)
  })
  # Markdown that renders to HTML shows the text as it is.
  expect_match(md, "caf\u00e9 and ", fixed = TRUE)
  expect_length(knitr::knit_meta(class = "latex_dependency", clean = TRUE), 0L)
  expect_false(file.exists(file.path(dir, "inkmorph.sty")))
})

test_that("copies are made only when asked for, and a different inkmorph.sty beside the document is kept", {
  skip_if_not_installed("knitr")
  skip_if_not_installed("rmarkdown")
  dir <- withr::local_tempdir()
  knitted <- withr::with_dir(dir, knitr::knit(
    text = c("<<>>=", "inkmorph::inkmorph_knitr_setup(copy = TRUE)", "x <- inkmorph::to_latex('\u0436')", "@"),
    quiet = TRUE, envir = new.env()))
  lines <- dependency_lines(knitr::knit_meta(class = "latex_dependency", clean = TRUE))
  expect_identical(lines[length(lines)], "\\usepackage{inkmorph}")
  expect_identical(unname(tools::md5sum(file.path(dir, basename(latex_support_files())))),
                   unname(tools::md5sum(latex_support_files())))

  dir <- withr::local_tempdir()
  writeLines("% my own copy", file.path(dir, "inkmorph.sty"))
  withr::with_dir(dir, expect_warning(
    # warning = NA: the chunk's warnings go to R, not into the document.
    knitr::knit(text = c("<<warning=NA>>=", "inkmorph::inkmorph_knitr_setup(copy = TRUE)",
                         "x <- inkmorph::to_latex('\u0436')", "@"),
                quiet = TRUE, envir = new.env()),
    "left as it is"
  ))
  knitr::knit_meta(clean = TRUE)
  expect_identical(readLines(file.path(dir, "inkmorph.sty")), "% my own copy")
})

vignette_source <- function() {
  candidates <- c(
    system.file("doc", "inkmorph.Rmd", package = "inkmorph"),
    testthat::test_path("..", "..", "vignettes", "inkmorph.Rmd")
  )
  found <- candidates[nzchar(candidates) & file.exists(candidates)]
  if (!length(found)) testthat::skip("the vignette's source is not at hand")
  found[1]
}

test_that("the vignette knits to a PDF whose table and inline text read back as the input", {
  skip_if_not_installed("rmarkdown")
  skip_if_not_installed("knitr")
  skip_if_not(rmarkdown::pandoc_available(), "pandoc is not available")
  skip_without_pdf_tools()
  dir <- withr::local_tempdir()
  file.copy(vignette_source(), file.path(dir, "doc.Rmd"))
  env <- new.env()
  pdf <- rmarkdown::render(file.path(dir, "doc.Rmd"), envir = env, quiet = TRUE,
                           output_options = list(keep_tex = TRUE))
  lines <- pdf_lines(pdf)
  expect_table_rows(lines, env$cities)
  text <- paste(lines, collapse = " ")
  for (greeting in nfc(env$greeting)) expect_true(grepl(greeting, text, fixed = TRUE), label = greeting)

  # The header took the registered lines: fontenc before inkmorph.sty.
  tex <- readLines(file.path(dir, "doc.tex"), encoding = "UTF-8")
  tex <- tex[seq_len(grep("\\begin{document}", tex, fixed = TRUE)[1])]
  at <- function(pattern) grep(pattern, tex, fixed = TRUE)
  expect_length(at("/inkmorph}"), 1L)
  expect_true(all(at("{fontenc}") < at("/inkmorph}")))
})

test_that("texlive_packages() names a package for every line of the whole table's preamble", {
  preamble <- latex_requirements(latex_table()$char)
  per_line <- expect_silent(texlive_packages(preamble, per_line = TRUE))
  expect_identical(names(per_line), preamble)
  needs <- function(pattern) per_line[[grep(pattern, preamble, fixed = TRUE)]]
  expect_true(all(c("vntex", "greek-fontenc", "cbfonts", "cbfonts-fd", "cyrillic", "lh",
                    "arabi", "babel-thai", "fonts-tlwg", "fc", "ec") %in% needs("{fontenc}")))
  expect_identical(needs("{tipa}"), "tipa")
  expect_identical(needs("{babel}"), c("babel", "babel-english", "babel-greek", "hyphen-greek"))
  # What inkmorph.sty loads: textalpha, and the fonts it takes directly.
  expect_true(all(c("greek-fontenc", "kpfonts", "fdsymbol") %in% needs("{inkmorph}")))
  expect_identical(texlive_packages(preamble), sort(unique(unlist(per_line, use.names = FALSE))))
})

test_that("texlive_packages() reads each line's packages and options", {
  cases <- list(
    list(line = "\\usepackage[T5,T1]{fontenc}", packages = c("cm-super", "ec", "vntex")),
    list(line = "\\usepackage[LGR]{fontenc}", packages = c("cbfonts", "cbfonts-fd", "greek-fontenc")),
    list(line = "\\usepackage{amssymb}", packages = "amsfonts"),
    list(line = "\\usepackage{fontenc} % no encoding", packages = character()),
    list(line = "\\tracinglostchars=3", packages = character())
  )
  for (case in cases) expect_identical(texlive_packages(case$line), case$packages, label = case$line)
  expect_warning(out <- texlive_packages("\\usepackage{fancyfoo}"), "fancyfoo")
  expect_identical(out, "fancyfoo")
  expect_error(texlive_packages(1), class = "inkmorph_error_argument")
})

# A document whose render keeps its intermediate files and its output
# apart from it.
apart_document <- function(dir) {
  doc <- file.path(dir, "doc")
  dir.create(doc)
  writeLines(c("---", "output: pdf_document", "---", "", "```{r, echo = FALSE}",
               "x <- inkmorph::to_latex('Nguy\u1ec5n \u03b1 \u2264')", "```", "",
               "Text: `r inkmorph::latex_inline('caf\u00e9 \u03bb')`."),
             file.path(doc, "report.Rmd"), useBytes = TRUE)
  file.path(doc, "report.Rmd")
}

test_that("with intermediates_dir and output_dir elsewhere, nothing is written beside the document", {
  skip_if_not_installed("rmarkdown")
  skip_if_not_installed("knitr")
  skip_if_not(rmarkdown::pandoc_available(), "pandoc is not available")
  skip_without_pdflatex()
  dir <- withr::local_tempdir()
  rmd <- apart_document(dir)
  pdf <- rmarkdown::render(rmd, intermediates_dir = file.path(dir, "mid"), output_dir = file.path(dir, "out"),
                           envir = new.env(), quiet = TRUE, output_options = list(keep_tex = TRUE))
  expect_true(file.exists(pdf))
  # LaTeX's own files aside, the document's folder holds the document alone.
  expect_identical(grep("[.](aux|log)$", dir_listing(dirname(rmd)), value = TRUE, invert = TRUE), "report.Rmd")
  tex <- readLines(file.path(dir, "out", "report.tex"), encoding = "UTF-8")
  expect_true(paste0("\\usepackage{", dirname(latex_support_files()[1]), "/inkmorph}") %in% tex)
})

test_that("a folder where the support files cannot be written never stops the knit", {
  skip_if_not_installed("knitr")
  skip_if_not_installed("rmarkdown")
  knitr::knit_meta(clean = TRUE)
  # A folder that no one may write to, where the caller is not root; and
  # for anyone, a "folder" below a plain file.
  blocked <- file.path(withr::local_tempfile(lines = "a file"), "folder")
  expect_warning(inkmorph:::copy_support_package(blocked), "cannot copy inkmorph.sty")
  dir <- withr::local_tempdir()
  Sys.chmod(dir, "555")
  withr::defer(Sys.chmod(dir, "755"))
  skip_if(file.access(dir, 2) == 0, "the folder is writable whatever its mode (root)")
  md <- withr::with_dir(dir, suppressWarnings(
    knitr::knit(text = c("<<>>=", "x <- inkmorph::to_latex('\u00e9')", "@"), quiet = TRUE, envir = new.env())
  ))
  expect_match(md, "to_latex", fixed = TRUE)
  expect_identical(dir_listing(dir), character())
  knitr::knit_meta(clean = TRUE)
})

# An R Markdown document whose conversions sit in cached chunks, with prose
# typed in a script that no conversion uses (Greek).
cached_document <- function(dir, setup) {
  lines <- c("---", "output: pdf_document", "---", "", "```{r setup, include = FALSE}",
             "knitr::opts_chunk$set(cache = TRUE, echo = FALSE)",
             if (setup) "inkmorph::inkmorph_knitr_setup()", "```", "",
             "```{r names}",
             "people <- data.frame(name = inkmorph::to_latex(c('\u0424\u0451\u0434\u043e\u0440', 'Nguy\u1ec5n Du')))",
             "```", "",
             "```{r table}",
             "knitr::kable(people, format = 'latex', escape = FALSE)",
             "```", "",
             if (setup) "Typed: \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac, Tr\u01b0\u1eddng.")
  rmd <- file.path(dir, "doc.Rmd")
  writeLines(enc2utf8(lines), rmd, useBytes = TRUE)
  rmd
}

test_that("a document with cached chunks renders the same three times, and nothing is copied beside it", {
  skip_on_cran()
  skip_if_not_installed("rmarkdown")
  skip_if_not_installed("knitr")
  skip_if_not(rmarkdown::pandoc_available(), "pandoc is not available")
  skip_without_pdf_tools()
  for (setup in c(TRUE, FALSE)) {
    dir <- withr::local_tempdir()
    rmd <- cached_document(dir, setup)
    texts <- lapply(1:3, function(i) {
      out <- file.path(dir, paste0("out", i))
      pdf <- rmarkdown::render(rmd, output_dir = out, intermediates_dir = out, envir = new.env(), quiet = TRUE)
      pdf_lines(pdf)
    })
    label <- if (setup) "with the setup" else "without the setup"
    expect_identical(texts[[2]], texts[[1]], label = label)
    expect_identical(texts[[3]], texts[[1]], label = label)
    text <- paste(texts[[1]], collapse = " ")
    for (word in c("\u0424\u0451\u0434\u043e\u0440", "Nguy\u1ec5n Du", if (setup) c("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", "Tr\u01b0\u1eddng"))) {
      expect_true(grepl(word, nfc(text), fixed = TRUE), label = paste(label, word))
    }
    # The source folder holds the document and knitr's cache, nothing else.
    expect_identical(setdiff(dir_listing(dir), c("out1", "out2", "out3")), c("doc.Rmd", "doc_cache"), label = label)
  }
})
