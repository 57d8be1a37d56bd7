# The `spaces` option: "keep" writes "{}" in place of the space that ends
# a control word when whitespace or the end of the input follows, so that
# TeX does not swallow the word space or line end; "bare" writes texts as
# they stand.
# U+03C2 is "\textvarsigma ", U+044C "\cyrsftsn ", U+00E9 "\'e",
# U+005E "\^{ }", U+2264 "\leq " (math mode).

spaces_cases <- data.frame(
  input = c(
    "\u03bb\u03cc\u03b3\u03bf\u03c2 \u03ba\u03b1\u1f76",   # Greek words
    "\u0434\u0435\u043d\u044c \u0438",                      # Cyrillic words
    "\u03bd\n\u03ba", "\u03bd\r\n\u03ba", "\u03bd\t\u03ba", # line ends, a tab
    "\u03bd  x",                                           # two spaces
    "\u03bdx", "\u03bd\u03ba", "\u03bd",                   # a letter, a text, the end
    "\u00e9 x", "^ x", "\u05d0 \u05d1",                    # control symbol, braces, Hebrew
    "\u2264 x"                                             # a math-mode text
  ),
  keep = c(
    "\\textlambda \\'\\textomicron \\textgamma \\textomicron \\textvarsigma{} \\textkappa \\textalpha \\`\\textiota{}",
    "\\cyrd \\cyre \\cyrn \\cyrsftsn{} \\cyri{}",
    "\\textnu{}\n\\textkappa{}", "\\textnu{}\r\n\\textkappa{}", "\\textnu{}\t\\textkappa{}",
    "\\textnu{}  x",
    "\\textnu x", "\\textnu \\textkappa{}", "\\textnu{}",
    "\\'e x", "\\^{ } x", "\\HebAlef{} \\HebBet{}",
    "\\leq{} x"
  ),
  stringsAsFactors = FALSE
)

test_that("\"keep\" ends a control word with {} before whitespace and at the end, in both doors", {
  for (i in seq_len(nrow(spaces_cases))) {
    case <- spaces_cases[i, ]
    expect_identical(to_latex_table(case$input, spaces = "keep"), case$keep)
    expect_identical(convert_via_file_table(case$input, spaces = "keep"), utf8_bytes(case$keep))
    # "bare" is the text as it stands: "keep" with each "{}" back to " ".
    bare <- gsub("{}", " ", case$keep, fixed = TRUE)
    if (!grepl("{ }", case$keep, fixed = TRUE)) {  # "\^{ }" holds braces of its own
      expect_identical(to_latex_table(case$input), bare)
      expect_identical(convert_via_file_table(case$input), utf8_bytes(bare))
    }
  }
})

test_that("every row of the table gets {} before a space exactly when it ends a control word", {
  table <- latex_table()
  table <- table[table$code != 0x20L, ]
  ends_word <- grepl("(^|[^\\\\])(\\\\\\\\)*\\\\[A-Za-z]+ $", table$latex, perl = TRUE)
  expect_gt(sum(ends_word), 1000L)
  expect_gt(sum(!ends_word), 400L)
  expected <- ifelse(ends_word, paste0(sub(" $", "", table$latex), "{} y"), paste0(table$latex, " y"))
  expect_identical(to_latex_table(paste0(table$char, " y"), spaces = "keep"), expected)
  # The end of the text counts as whitespace.
  expect_identical(to_latex_table(table$char, spaces = "keep"),
                   ifelse(ends_word, paste0(sub(" $", "", table$latex), "{}"), table$latex))
})

test_that("the decision looks across the file's blocks and to_latex_table()'s slices", {
  block <- 2^20
  # U+03C2 ends exactly at the first block's end, then its bytes straddle it.
  for (pad in c(block - 2, block - 1)) {
    for (after in c(" ", "\n", "y")) {
      text <- paste0(strrep("x", pad), "\u03c2", after, "z")
      tail <- if (after == "y") "\\textvarsigma yz" else paste0("\\textvarsigma{}", after, "z")
      expected <- c(charToRaw(strrep("x", pad)), charToRaw(tail))
      expect_identical(convert_via_file_table(text, spaces = "keep"), expected)
    }
  }
  # The same at the end of to_latex_table()'s first 4 MiB slice of an element.
  # The first element grows the output buffer, so that the second one's
  # slice is converted whole and ends right after U+03C2.
  slice <- 4 * 2^20
  text <- c(strrep("x", 2 * slice), paste0(strrep("x", slice - 2), "\u03c2 z"))
  expect_identical(to_latex_table(text, spaces = "keep")[2],
                   paste0(strrep("x", slice - 2), "\\textvarsigma{} z"))
  # A text that owes its space as the very last thing of the file.
  text <- paste0(strrep("x", block - 2), "\u03c2")
  expect_identical(convert_via_file_table(text, spaces = "keep"),
                   c(charToRaw(strrep("x", block - 2)), charToRaw("\\textvarsigma{}")))
})

test_that("inside a math run the closing delimiter already ends the control word", {
  text <- "a \u2264 b \u03bd \u2264\nc"
  expect_identical(to_latex_table(text, math = "ensuremath", spaces = "keep"),
                   "a \\ensuremath{\\leq } b \\textnu{} \\ensuremath{\\leq }\nc")
  expect_identical(to_latex_table(text, math = "dollar", spaces = "keep"),
                   "a $\\leq $ b \\textnu{} $\\leq $\nc")
  expect_identical(convert_via_file_table(text, math = "ensuremath", spaces = "keep"),
                   utf8_bytes("a \\ensuremath{\\leq } b \\textnu{} \\ensuremath{\\leq }\nc"))
})

test_that("the default stays byte for byte the text as it stands", {
  local_utf8_ctype()
  text <- rawToChar(read_bytes(test_path("fixtures", "multilingual.txt")))
  Encoding(text) <- "UTF-8"
  expect_identical(to_latex_table(text), reference_latex(text))
  expect_identical(to_latex_table(text, spaces = "bare"), reference_latex(text))
  expect_identical(convert_via_file_table(text, spaces = "bare"), utf8_bytes(reference_latex(text)))
  kept <- to_latex_table(text, spaces = "keep")
  expect_false(identical(kept, to_latex_table(text)))
  expect_identical(convert_via_file_table(text, spaces = "keep"), utf8_bytes(kept))
})

test_that("lines converted one by one and joined give the file's conversion", {
  lines <- c("\u03bb\u03cc\u03b3\u03bf\u03c2", "\u03ba\u03b1\u1f76 \u03bd", "", "\u0434\u0435\u043d\u044c")
  joined <- paste0(paste(lines, collapse = "\n"), "\n")
  expect_identical(utf8_bytes(paste0(paste(to_latex_table(lines, spaces = "keep"), collapse = "\n"), "\n")),
                   convert_via_file_table(joined, spaces = "keep"))
})

test_that("`spaces` is checked", {
  expect_error(to_latex_table("a", spaces = "drop"), "`spaces` must be one of", class = "inkmorph_error_argument")
  expect_error(to_latex_table("a", spaces = NA), class = "inkmorph_error_argument")
  expect_error(inkmorph_file("in", "out", spaces = c("bare", "keep")), class = "inkmorph_error_argument")
  expect_error(.Call(inkmorph:::C_ToLatex, "a", 3L, 1L, "keep", 1L, NA, NA, NA_integer_), "`spaces`", class = "inkmorph_error_internal")
  expect_error(.Call(inkmorph:::C_InkmorphFileStyled, "in", "out", 3L, 1L, 3L, 1L, NA, NA, TRUE, NA_integer_), "`spaces`",
               class = "inkmorph_error_internal")
})

test_that("a Greek sentence converted with \"keep\" keeps its word breaks in the PDF", {
  skip_without_pdflatex()
  skip_if(!nzchar(Sys.which("pdftotext")), "pdftotext is not available")
  sentence <- "\u03bb\u03cc\u03b3\u03bf\u03c2 \u03ba\u03b1\u1f76 \u1f00\u03bb\u03ae\u03b8\u03b5\u03b9\u03b1\n\u03bb\u03cc\u03b3\u03bf\u03c2"
  dir <- withr::local_tempdir()
  words <- function(spaces) {
    tex <- file.path(dir, paste0(spaces, ".tex"))
    writeLines(c("\\documentclass{article}", latex_requirements(sentence), "\\pagestyle{empty}",
                 "\\begin{document}", to_latex_table(sentence, spaces = spaces), "\\end{document}"),
               tex, useBytes = TRUE)
    withr::with_dir(dir, system2(Sys.which("pdflatex"),
      c("-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", shQuote(basename(tex))),
      env = paste0("TEXINPUTS=", shQuote(paste0(dirname(latex_support_path()), ":"))),
      stdout = FALSE, stderr = FALSE))
    pdf <- sub("tex$", "pdf", tex)
    expect_true(file.exists(pdf))
    text <- system2(Sys.which("pdftotext"), c(shQuote(pdf), "-"), stdout = TRUE)
    text <- enc2utf8(paste(text, collapse = " "))
    strsplit(trimws(text), "[[:space:]]+")[[1]]
  }
  expect_length(words("keep"), 4L)
  # Without it the words run together: what "keep" is for.
  expect_lt(length(words("bare")), 4L)
})
