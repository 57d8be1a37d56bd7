# Right-to-left runs: the converter marks each run of Hebrew or Arabic
# script as the Unicode bidirectional algorithm resolves it in a
# left-to-right paragraph, and pdfLaTeX sets it right to left.

shalom <- "\u05e9\u05dc\u05d5\u05dd"
olam <- "\u05e2\u05d5\u05dc\u05dd"
salam <- "\u0633\u0644\u0627\u0645"
sh_tex <- "\\HebShin \\HebLamed \\HebVav \\hebfinalmem"
ol_tex <- "\\HebAyin \\HebVav \\HebLamed \\hebfinalmem"
sa_tex <- "\\seen \\lam \\alef \\meem"

test_that("a run takes the neutrals and numbers between its letters and leaves those at its edges", {
  local_utf8_ctype()
  cases <- list(
    # Neutrals between two Hebrew words belong to the run; the comma before Latin does not.
    list(paste0("a ", shalom, " ", olam, ", b"),
         sprintf("a \\inkmorphrtl{%s{} %s{}}, b", sh_tex, ol_tex)),
    # Brackets around Hebrew: inside the run, mirrored, copying as themselves.
    list(paste0(shalom, " (", olam, ") x"),
         sprintf("\\inkmorphrtl{%s{} \\inkmorphchar{0028}{)}%s{}\\inkmorphchar{0029}{(}} x", sh_tex, ol_tex)),
    # Brackets around Latin inside a Hebrew line: Latin ends the run; they stay outside.
    list(paste0(shalom, " (ab) ", olam),
         sprintf("\\inkmorphrtl{%s{}} (ab) \\inkmorphrtl{%s{}}", sh_tex, ol_tex)),
    # A number after Arabic is part of the run, left to right, its separators with it.
    list(paste0(salam, " 1,250.5 ok"),
         sprintf("\\inkmorphrtl{\\inkmorpharabic{%s{}} \\inkmorphltr{1,250.5}} ok", sa_tex)),
    # Digits before the first right-to-left letter are left to right text.
    list(paste0("12 ", salam), sprintf("12 \\inkmorphrtl{\\inkmorpharabic{%s{}}}", sa_tex)),
    # Hebrew and Arabic make one run; each Arabic word is joined in one font.
    list(paste0(shalom, " ", salam, "."),
         sprintf("\\inkmorphrtl{%s{} \\inkmorpharabic{%s{}}}.", sh_tex, sa_tex)),
    # A line end ends the run: each line starts afresh.
    list(paste0(shalom, "\n", olam), sprintf("\\inkmorphrtl{%s{}}\n\\inkmorphrtl{%s{}}", sh_tex, ol_tex)),
    # Trailing spaces stay outside.
    list(paste0(shalom, "  "), sprintf("\\inkmorphrtl{%s{}}  ", sh_tex))
  )
  inputs <- vapply(cases, `[[`, "", 1)
  expected <- vapply(cases, `[[`, "", 2)
  expect_identical(enc2utf8(to_latex(inputs)), enc2utf8(expected))
  # The table's rule writes the table's bytes alone.
  expect_false(any(grepl("inkmorphrtl", to_latex(inputs, from = "table"), fixed = TRUE)))
})

test_that("LaTeX input keeps its groups whole around a run", {
  local_utf8_ctype()
  expect_identical(enc2utf8(to_latex(paste0("\\textbf{", shalom, "} x"), from = "latex")),
                   sprintf("\\textbf{\\inkmorphrtl{%s{}}} x", sh_tex))
})

test_that("a run cut anywhere by the file door's blocks and chunks gives the same text", {
  local_utf8_ctype()
  # One line of about 1.5 MB, no line end to restart at: the blocks and the
  # chunks cut it in the middle of runs, numbers and neutrals.
  unit <- paste0(shalom, ", (", olam, ") 12,5 ", salam, " 7 abc ", shalom, "   ")
  text <- strrep(unit, 40000L)
  from_file <- rawToChar(convert_via_file(utf8_bytes(text)))
  Encoding(from_file) <- "UTF-8"
  whole <- to_latex(text)
  expect_true(identical(from_file, whole))
  # The run at the end of each unit goes on into the next one: one run
  # before the first "abc" and one after each.
  expect_true(grepl("abc \\inkmorphrtl{", whole, fixed = TRUE))
  expect_identical(lengths(regmatches(whole, gregexpr("inkmorphrtl", whole, fixed = TRUE))), 40001L)
})

test_that("latex_requirements() asks for the support package wherever a run is marked", {
  local_utf8_ctype()
  # An Urdu letter without a row is a placeholder in a run.
  expect_true("\\usepackage{inkmorph}" %in% latex_requirements("\u0679"))
  inline <- latex_requirements(shalom, inline = TRUE)
  expect_true(any(grepl("\\def\\inkmorphrtl", inline, fixed = TRUE)))
})

# Word boxes of a one-page PDF: text, left edge and baseline, by line.
pdf_words <- function(pdf) {
  out <- tempfile(fileext = ".html")
  expect_identical(system2("pdftotext", c("-bbox", "-enc", "UTF-8", shQuote(pdf), shQuote(out))), 0L)
  lines <- grep("<word ", readLines(out, encoding = "UTF-8", warn = FALSE), value = TRUE)
  num <- function(name) as.numeric(sub(sprintf('.*%s="([0-9.]+)".*', name), "\\1", lines))
  data.frame(word = sub(".*>(.*)</word>.*", "\\1", lines), x = num("xMin"), y = num("yMax"),
             stringsAsFactors = FALSE)
}

test_that("mixed lines typeset with their words in reading order and read back in logical order", {
  skip_without_pdf_tools()
  local_utf8_ctype()
  rev_chars <- function(x) intToUtf8(rev(utf8ToInt(x)))
  # Each case: the line, and its words in the order they stand on the page
  # from left to right (a right-to-left word as its glyphs stand, that is
  # its letters reversed; a mirrored bracket reads as the character it
  # stands for).
  cases <- list(
    hebrew_brackets = list(paste0(shalom, " (", olam, ") and BVI"),
                           c(paste0(")", rev_chars(olam), "("), rev_chars(shalom), "and", "BVI")),
    hebrew_latin = list(paste0("Shalom ", shalom, " ", olam, ", world"),
                        c("Shalom", rev_chars(olam), paste0(rev_chars(shalom), ","), "world")),
    arabic_digits = list(paste0("\u0635\u0648\u0631 ", salam, " 2024 Photos"),
                         c("2024", rev_chars(salam), rev_chars("\u0635\u0648\u0631"), "Photos")),
    persian = list("\u0632\u0628\u0627\u0646 \u067e\u0627\u0631\u0633\u06cc (Persian)",
                   c(rev_chars("\u067e\u0627\u0631\u0633\u06cc"), rev_chars("\u0632\u0628\u0627\u0646"),
                     "(Persian)")),
    hebrew_arabic = list(paste0(shalom, " ", salam, " peace"), c(rev_chars(salam), rev_chars(shalom), "peace")),
    hebrew_alone = list(paste0(shalom, " ", olam), c(rev_chars(olam), rev_chars(shalom)))
  )
  lines <- vapply(cases, `[[`, "", 1)
  dir <- local_dir()
  file.copy(latex_support_path(), dir)
  body <- paste0(to_latex(lines), "\\par")
  writeLines(enc2utf8(c("\\documentclass{article}", latex_requirements(lines), "\\begin{document}",
                        "\\noindent", body, "\\end{document}")), file.path(dir, "doc.tex"), useBytes = TRUE)
  status <- withr::with_dir(dir, system2("pdflatex", c("-interaction=nonstopmode", "-halt-on-error", "doc.tex"),
                                         stdout = FALSE, stderr = FALSE))
  expect_identical(status, 0L)
  words <- pdf_words(file.path(dir, "doc.pdf"))
  words <- words[words$word != "1", ]  # the page number
  # One line per case, top to bottom (the fonts of a line put their
  # baselines a little apart); within it, the words left to right.
  ys <- sort(unique(words$y))
  line_of <- findInterval(words$y, ys[c(TRUE, diff(ys) > 6)])
  expect_identical(max(line_of), length(cases))
  for (i in seq_along(cases)) {
    on_line <- words[line_of == i, ]
    expect_identical(nfc(on_line$word[order(on_line$x)]), nfc(cases[[i]][[2]]), label = names(cases)[[i]])
  }
  # The text read back: every right-to-left word in the order written.
  text <- paste(pdf_lines(file.path(dir, "doc.pdf")), collapse = " ")
  text <- gsub("[\u202a-\u202e]", "", text)
  for (word in c(shalom, olam, salam, "\u0635\u0648\u0631", "\u067e\u0627\u0631\u0633\u06cc",
                 paste0("(", olam, ")"))) {
    expect_true(grepl(nfc(word), text, fixed = TRUE), label = word)
  }
})

test_that("Cyrillic letters of the encodings loaded for Cyrillic typeset in running text", {
  skip_without_pdf_tools()
  local_utf8_ctype()
  # Kurdish qa and we, reversed ze, el with hook, short i with tail, en with left hook.
  letters <- intToUtf8(c(0x051A, 0x051B, 0x051C, 0x051D, 0x0510, 0x0511, 0x0512, 0x0513, 0x048A, 0x048B,
                         0x0528, 0x0529), multiple = TRUE)
  rendering <- latex_rendering(paste(letters, collapse = ""))
  expect_identical(rendering$source, rep("extra", length(letters)))
  text <- paste("\u041a\u0443\u0440\u0434\u0438:", paste(letters, collapse = " "))
  lines <- typeset_lines(c("\\documentclass{article}", latex_requirements(text), "\\tracinglostchars=3",
                           "\\begin{document}", to_latex(text), "\\end{document}"))
  # Their glyphs carry no Unicode of their own: they print, each a glyph.
  words <- strsplit(trimws(lines[nzchar(trimws(lines))][1]), " +")[[1]]
  expect_identical(length(words), length(letters) + 1L)
})
