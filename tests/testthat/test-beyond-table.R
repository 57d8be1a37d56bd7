# Characters beyond the table as the R functions report them: where each
# one's text comes from (latex_rendering()), what the fallback acts on
# (unmapped()), and what the preamble must load (latex_requirements()).

test_that("latex_rendering() names the source and package of each character's text", {
  cases <- data.frame(
    code = c(0x00E9, 0x0219, 0x2082, 0x211D, 0x1E17, 0x200F, 0x4E2D, 0x2713, 0x2500, 0x018F, 0xFB01),
    source = c("table", "extra", "compatibility", "compatibility", "decomposition", "dropped", "fallback",
               "extra", "extra", "extra", "extra"),
    package = c("", "", "", "amssymb", "tipa", "", "", "pifont", "pmboxdraw", "T2A", ""),
    stringsAsFactors = FALSE
  )
  got <- latex_rendering(cases$code)
  expect_identical(got$code, as.integer(cases$code))
  expect_identical(got$char, intToUtf8(cases$code, multiple = TRUE))
  expect_identical(got$source, cases$source)
  expect_identical(got$package, cases$package)
  expect_identical(got$latex[got$source == "dropped"], "")
  expect_identical(got$latex[got$code == 0x4E2D], "\\inkmorphunmapped{4E2D}")
  expect_match(got$latex[got$code == 0x211D], "\\mathbb{R}", fixed = TRUE)
  # The text shown is the text the conversion writes for the character
  # alone, with the terminating space of a control word as it stands.
  expect_identical(got$latex, to_latex(intToUtf8(cases$code, multiple = TRUE), spaces = "bare"))
  expect_identical(latex_rendering(cases$code, math = "bare")$latex,
                   to_latex(intToUtf8(cases$code, multiple = TRUE), math = "bare", spaces = "bare"))
  # A character vector gives each code point once, in order of appearance.
  expect_identical(latex_rendering(c("\u00e9a\u00e9", NA, "b"))$code, c(0xE9L, 0x61L, 0x62L))
  # Under the table's rule only the table gives texts.
  table_view <- latex_rendering(c(0xE9, 0x219), from = "table")
  expect_identical(table_view$latex[1], inkmorph("\u00e9"))
  expect_false(table_view$source[2] %in% c("extra", "table"))
})

test_that("a text built from table rows needs what those rows need", {
  cases <- data.frame(
    code = c(0x1D5D, 0x1D51, 0x0476, 0x2094, 0x2720),
    needs = c("LGR", "T1", "X2", "tipa", "amssymb"),
    stringsAsFactors = FALSE
  )
  for (i in seq_len(nrow(cases))) {
    lines <- latex_requirements(intToUtf8(cases$code[i]))
    hit <- if (cases$needs[i] %in% c("LGR", "T1", "X2")) {
      any(grepl(sprintf("\\\\usepackage\\[([A-Z0-9]+,)*%s(,[A-Z0-9]+)*\\]\\{fontenc\\}", cases$needs[i]), lines))
    } else {
      sprintf("\\usepackage{%s}", cases$needs[i]) %in% lines
    }
    expect_true(hit, label = sprintf("%s under %s", format_code(cases$code[i]), paste(lines, collapse = " ")))
  }
  # The Greek and Cyrillic commands come from inkmorph.sty's definitions.
  expect_true("\\usepackage{inkmorph}" %in% latex_requirements("\u1d5d\u0476"))
  # Armenian ligatures would be written through the Armenian letters, which
  # have no pdfLaTeX font in Debian's TeX Live: they take the placeholder.
  shown <- latex_rendering(c(0x0587, 0xFB13:0xFB17))
  expect_identical(shown$source, rep("fallback", 6L))
  expect_identical(shown$latex, sprintf("\\inkmorphunmapped{%04X}", c(0x0587, 0xFB13:0xFB17)))
})

test_that("latex_rendering() refuses what is not a code point", {
  for (bad in list(-1, 0x110000, 0xD800, 1.5, NA_real_, c(65, NA))) {
    expect_error(latex_rendering(bad), "code points from 0 to 0x10FFFF", class = "inkmorph_error_argument",
                 label = deparse(bad))
  }
})

test_that("unmapped() reports what the fallback acts on and what is dropped", {
  text <- c("Bucure\u0219ti \u4e2d", NA, "\u200fH\u2082O \u4e2d \U0001F600")
  got <- unmapped(text)
  expect_identical(got$code, c(0x4E2DL, 0x200FL, 0x1F600L))
  expect_identical(got$status, c("unmapped", "dropped", "unmapped"))
  expect_equal(got$count, c(2, 1, 1))
  expect_identical(got$element, c(1L, 3L, 3L))
  # The table alone has no row for s with comma below or for the subscript.
  table_view <- unmapped(text, from = "table")
  expect_true(all(c(0x219L, 0x2082L, 0x4E2DL) %in% table_view$code))
  expect_true(all(table_view$status == "unmapped"))
  # File and string give the same report.
  path <- local_bytes_file(paste(text[!is.na(text)], collapse = "\n"))
  from_file <- unmapped(file = path)
  expect_identical(from_file[c("char", "code", "count", "status")], got[c("char", "code", "count", "status")])
  expect_identical(nrow(unmapped("\u00e9 \u1e17 e\u0301")), 0L)
})

test_that("latex_requirements() loads what the texts beyond the table need, and nothing for the rest", {
  base <- latex_requirements()
  expect_identical(latex_requirements("plain ASCII \\ { } | / * -- text"), base)
  # A placeholder needs the support package, the double-struck R amssymb;
  # a dropped mark needs nothing, and a subscript (drawn in a span that
  # carries its character) the support package and accsupp.
  spans <- c("\\usepackage{accsupp}", "\\usepackage{inkmorph}")
  expect_identical(latex_requirements("\u4e2d \u200f H\u2082O"), spans)
  expect_identical(latex_requirements("\u211d \u200f H\u2082O"), c("\\usepackage{amssymb}", spans))
  expect_identical(latex_requirements("\u4e2d \u200f"), "\\usepackage{inkmorph}")
  cases <- list(
    list("\u2713", "\\usepackage{pifont}"),
    list("\u2500\u2514", "\\usepackage{pmboxdraw}"),
    list("\u1e17", "\\usepackage{tipa}"),
    list("e\u0304\u0301", "\\usepackage{tipa}")
  )
  for (case in cases) {
    lines <- latex_requirements(case[[1]])
    expect_true(case[[2]] %in% lines, label = case[[1]])
    # The table's rule writes these characters as they are: nothing to load.
    expect_false(case[[2]] %in% latex_requirements(case[[1]], from = "table"), label = case[[1]])
  }
  expect_match(latex_requirements("\u018f")[1], "T2A", fixed = TRUE)
  expect_false(grepl("T2A", latex_requirements("\u018f", from = "table")[1], fixed = TRUE))
  details <- latex_requirements("\u00e9\u2713", details = TRUE)
  expect_identical(details$code, c(0xE9L, 0x2713L))
  expect_identical(details$needs[2], "\\usepackage{pifont}")
  path <- local_bytes_file("\u2713 e\u0304\u0301")
  expect_identical(latex_requirements(file = path), latex_requirements("\u2713 e\u0304\u0301"))
})
