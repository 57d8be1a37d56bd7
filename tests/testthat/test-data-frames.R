# Data frames, factors and all-NA logical vectors through to_latex(), and
# the table recipes, typeset and read back from the PDF.

cities <- function() {
  data.frame(
    city = c("Nguy\u1ec5n Hu\u1ebf Street", "\u0391\u03b8\u03ae\u03bd\u03b1",
             "\u041c\u043e\u0441\u043a\u0432\u0430", "\u0141\u00f3d\u017a & Z\u00fcrich"),
    note = c("50 %", "a_b #1", "$3 {x}", "Stra\u00dfe"),
    n = c(8.05, 3.15, 13.1, 0.4),
    kind = factor(c("S\u00e0i G\u00f2n", "\u03c0\u03cc\u03bb\u03b7",
                    "\u0441\u0442\u043e\u043b\u0438\u0446\u0430", "ville")),
    stringsAsFactors = FALSE
  )
}

test_that("a data frame has its text columns converted and the rest left alone", {
  df <- cities()
  df$when <- as.Date("2024-01-02") + 0:3
  df$flag <- c(TRUE, NA, FALSE, TRUE)
  df$empty <- NA
  rownames(df) <- c("r\u00e9", "b", "c", "d")
  out <- to_latex(df)

  expect_s3_class(out, "data.frame")
  expect_identical(names(out), names(df))
  expect_identical(rownames(out), rownames(df))
  expect_identical(out$city, to_latex(df$city))
  expect_identical(out$note, to_latex(df$note))
  expect_identical(levels(out$kind), to_latex(levels(df$kind)))
  expect_identical(as.integer(out$kind), as.integer(df$kind))
  for (kept in c("n", "when", "flag", "empty")) expect_identical(out[[kept]], df[[kept]])
})

test_that("the text in list columns and nested data frames is converted, the structure kept", {
  df <- cities()[1:3, c("n", "kind")]
  model <- stats::lm(n ~ 1, data = df)
  df$items <- I(list(c(a = "\u00e9", b = "x"), 1, NULL))
  df$deep <- list(list("\u2264", list(factor("\u03b1"), 2L)), model, NA)
  df$inner <- data.frame(name = c("Z\u00fcrich", "b", "c"), k = 1:3)
  df$inner$more <- data.frame(t = c("\u00df", NA, "x"))
  out <- to_latex(df)

  expect_identical(out$items, I(list(c(a = "\\'e", b = "x"), 1, NULL)))
  expect_identical(out$deep[[1]][[1]], to_latex("\u2264"))
  expect_identical(levels(out$deep[[1]][[2]][[1]]), to_latex("\u03b1"))
  expect_identical(out$deep[[1]][[2]][[2]], 2L)
  # Objects that merely are lists, and values that are not text, stay.
  expect_identical(out$deep[[2]], model)
  expect_identical(out$deep[[3]], NA)
  expect_identical(out$inner$name, to_latex(df$inner$name))
  expect_identical(out$inner$k, 1:3)
  expect_identical(out$inner$more$t, c("\\ss{}", NA, "x"))
  expect_identical(lapply(out, class), lapply(df, class))

  if (requireNamespace("tibble", quietly = TRUE)) {
    tb <- tibble::tibble(id = 1:2, data = list(tibble::tibble(w = "\u00e9"), "\u2264"))
    got <- to_latex(tb)
    expect_s3_class(got, "tbl_df")
    expect_identical(got$data[[1]]$w, "\\'e")
    expect_identical(got$data[[2]], to_latex("\u2264"))
  }
})

test_that("settings reach every column", {
  df <- data.frame(a = "x \u2264 y", b = factor("\u2264"))
  out <- to_latex(df, math = "dollar")
  expect_identical(out$a, to_latex("x \u2264 y", math = "dollar"))
  expect_identical(levels(out$b), to_latex("\u2264", math = "dollar"))
})

test_that("a factor keeps its codes, order, names and class", {
  f <- factor(c(b = "\u00e9t\u00e9", a = "hiver", c = "\u00e9t\u00e9", d = NA),
              levels = c("hiver", "\u00e9t\u00e9"), ordered = TRUE)
  out <- to_latex(f)
  expect_s3_class(out, c("ordered", "factor"), exact = TRUE)
  expect_identical(levels(out), c("hiver", "\\'et\\'e"))
  expect_identical(as.integer(out), as.integer(f))
  expect_identical(names(out), names(f))
  expect_identical(as.character(out), c("\\'et\\'e", "hiver", "\\'et\\'e", NA))
})

test_that("levels that convert to the same text become one level", {
  # Two characters whose rows have one text (such as U+212B ANGSTROM SIGN
  # and U+00C5): the factor must stay valid, as duplicated levels are an
  # error in R, and keep every value.
  tab <- latex_table()
  shared <- tab$latex[duplicated(tab$latex)][1]
  pair <- tab$char[tab$latex == shared][1:2]
  f <- factor(c(pair[2], "x", pair[1], NA, pair[2]), levels = c(pair[2], "x", pair[1]))
  out <- to_latex(f, from = "table")
  expect_identical(levels(out), c(shared, "x"))
  expect_identical(as.character(out), c(shared, "x", shared, NA, shared))
})

test_that("an all-NA logical vector becomes NA text of the same shape", {
  cases <- list(NA, c(a = NA, b = NA), logical(), matrix(NA, 2, 2, dimnames = list(c("r", "s"), NULL)))
  for (x in cases) {
    out <- to_latex(x)
    expect_type(out, "character")
    expect_true(all(is.na(out)))
    expect_identical(attributes(out), attributes(x))
  }
  expect_identical(to_latex(NA), to_latex(NA_character_))
})

test_that("values that are not text are still refused", {
  for (x in list(TRUE, c(NA, FALSE), 1, list("a"), structure(NA, class = "foo"))) {
    expect_error(to_latex(x), class = "inkmorph_error_argument")
  }
})

# The recipes: the text is converted once by to_latex() and passed through
# unescaped by the table package.

table_document <- function(data, body, packages = character()) {
  text <- c(unlist(lapply(data, function(v) if (is.numeric(v)) NULL else as.character(v))), names(data))
  c("\\documentclass{article}", latex_requirements(text), sprintf("\\usepackage{%s}", packages),
    "\\begin{document}", body, "\\end{document}")
}

test_that("the kable recipe typesets a table that reads back as the data", {
  skip_if_not_installed("knitr")
  skip_without_pdf_tools()
  df <- cities()
  tab <- to_latex(df, spaces = "keep")
  body <- knitr::kable(tab, format = "latex", escape = FALSE, col.names = to_latex(names(tab)))
  lines <- typeset_lines(table_document(df, body))
  expect_table_rows(lines, df)
  expect_table_rows(lines, as.data.frame(as.list(names(df))))
})

test_that("the xtable recipe typesets a table that reads back as the data", {
  skip_if_not_installed("xtable")
  skip_without_pdf_tools()
  df <- cities()
  body <- utils::capture.output(print(
    xtable::xtable(to_latex(df, spaces = "keep")),
    sanitize.text.function = identity, sanitize.colnames.function = to_latex,
    include.rownames = FALSE, comment = FALSE, floating = FALSE
  ))
  lines <- typeset_lines(table_document(df, body))
  expect_table_rows(lines, df)
  expect_table_rows(lines, as.data.frame(as.list(names(df))))
})

test_that("the kableExtra recipe typesets a table that reads back as the data", {
  skip_if_not_installed("kableExtra")
  skip_without_pdf_tools()
  df <- cities()
  header <- stats::setNames(c(1, 3), to_latex(c(" ", "Gr\u00fc\u00dfe \u03b1\u03b2")))
  body <- kableExtra::kbl(to_latex(df, spaces = "keep"), format = "latex", escape = FALSE, booktabs = TRUE,
                          col.names = to_latex(names(df)))
  body <- kableExtra::add_header_above(body, header, escape = FALSE)
  body <- kableExtra::kable_styling(body, latex_options = "hold_position")
  lines <- typeset_lines(table_document(df, as.character(body), c("booktabs", "float")))
  expect_table_rows(lines, df)
  expect_true(any(grepl("Gr\u00fc\u00dfe \u03b1\u03b2", lines, fixed = TRUE)))
})
