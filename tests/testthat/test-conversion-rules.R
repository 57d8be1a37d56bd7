# The conversion rules of plain-text and LaTeX input, through the entry
# points, which take each rule as the index of its choice among the ones
# the native code lists (NA: the default).

code <- function(argument, choice) match(choice, inkmorph:::rule_choices(argument))

convert_rules <- function(x, from = "text", math = "ensuremath", spaces = "keep", fallback = "placeholder",
                          ligatures = "break") {
  .Call(inkmorph:::C_ToLatex, enc2utf8(x), code("from", from), code("math", math), code("spaces", spaces),
        code("fallback", fallback), NA_integer_, code("ligatures", ligatures), NA_integer_)
}

convert_rules_file <- function(x, from = "text", math = "ensuremath", spaces = "keep", fallback = "placeholder") {
  input <- local_bytes_file(x)
  output <- withr::local_tempfile()
  .Call(inkmorph:::C_InkmorphFileStyled, input, output, code("from", from), code("math", math),
        code("spaces", spaces), code("fallback", fallback), NA_integer_, NA_integer_, TRUE,
        NA_integer_)
  read_bytes(output)
}

test_that("the defaults write text that prints as the input reads", {
  local_utf8_ctype()
  cases <- list(
    list("Caf\u00e9 \u2264 5 \u20ac", "Caf\\'e \\ensuremath{\\leq } 5 \\texteuro{}"),
    list("C:\\temp", "C:\\textbackslash{}temp"),
    list("\\section{Intro}", "\\textbackslash{}section\\{Intro\\}"),
    list("Cafe\u0301", "Caf\\'e"),
    list("Bucure\u0219ti", "Bucure\\textcommabelow{s}ti"),
    list("H\u2082O", "H\\textsubscript{2}O"),
    list("\u211d", "\\ensuremath{\\mathbb{R}}"),
    # A stacked pair that T1 cannot stack: tipa's paired accent.
    list("\u1e17", "\\textacutemacron{e}"),
    list("e\u0304\u0301", "\\textacutemacron{e}"),
    list("\u1e6d", "\\d{t}"),
    list("t\u0323", "\\d{t}"),
    # Marks in canonical order, innermost first; dotless i under a mark above.
    list("x\u0302\u0323", "\\tipaupperaccent{2}{\\d{x}}"),
    list("j\u0311", "\\textroundcap{\\j}"),
    # A mark above a T4 glyph, and the dialytika over a tilde (which
    # inkmorph.sty's Greek composites would take), stack with tipa.
    list("\u01ef", "\\tipaupperaccent{7}{\\m{z}}"),
    list("\u1e4f", "\\tipaupperaccent{4}{\\~o}"),
    list("\u00fc\u0301", "\\'{\\\"u}"),
    list("i\u0323", "\\d{i}"),
    # A mark without a base, at the start and after a space.
    list("\u0301x", "\\'{}x"),
    list("a \u0301", "a \\'{}"),
    # Ligatures of the fonts are broken; the typed ASCII prints as typed.
    list("--", "-{}-"),
    list("a---b", "a-{}-{}-b"),
    list(",,", ",{},"),
    list("``", "\\textasciigrave \\textasciigrave{}"),
    list("a/b*c|d", "a/b*c\\textbar{}d"),
    list("<<", "\\textless{}\\textless{}"),
    # Characters beyond the table.
    list("\ufb01", "\\inkmorphfi{}"),
    list("10\u202fkm", "10\\nobreak\\,km"),
    list("a\u2003b", "a\\quad b"),
    list("a\u200eb", "ab"),
    list("x\u207b", "x\\ensuremath{^{\\inkmorphminus }}"),
    list("\u05d0\u05b0", "\\inkmorphrtl{\\HebAlef \\HebSchwa{}}"),
    # Controls other than tab, LF and CR have no text.
    list("a\u0001b\tc", "a\\inkmorphunmapped{0001}b\tc"),
    list("\U0001F600", "\\inkmorphunmapped{1F600}")
  )
  inputs <- vapply(cases, `[[`, "", 1)
  expected <- vapply(cases, `[[`, "", 2)
  expect_identical(enc2utf8(without_spans(convert_rules(inputs))), enc2utf8(expected))
})

test_that("i with a caron finds the row of the composed letter", {
  local_utf8_ctype()
  expect_identical(convert_rules("i\u030c", math = "bare", spaces = "bare"),
                   sprintf("\\inkmorphchar{01D0}{%s}", inkmorph("\u01d0")))
})

test_that("LaTeX input keeps every ASCII byte and converts the rest", {
  local_utf8_ctype()
  bib <- "@book{k, title = {\u03a0\u03b1}, note = {e\u0301 -- \\'e ``x''}}"
  expect_identical(enc2utf8(convert_rules(bib, from = "latex")),
                   "@book{k, title = {\\textPi \\textalpha }, note = {\\'e -- \\'e ``x''}}")
  expect_identical(convert_rules("a\001b\\", from = "latex"), "a\001b\\")
})

test_that("the fallback decides what a character without a text becomes", {
  local_utf8_ctype()
  x <- c("ok", "a\u0679")
  # The placeholder of a right-to-left letter stands in its run.
  expect_identical(enc2utf8(convert_rules(x, fallback = "placeholder")),
                   c("ok", "a\\inkmorphrtl{\\inkmorpharabic{\\inkmorphunmapped{0679}}}"))
  expect_identical(enc2utf8(convert_rules(x, fallback = "keep")), enc2utf8(x))
  expect_identical(convert_rules(x, fallback = "drop"), c("ok", "a"))
  err <- tryCatch(convert_rules(c("ok", "a\nb\u0679"), fallback = "error"), inkmorph_error_unmapped = identity)
  expect_s3_class(err, "inkmorph_error_unmapped")
  message <- strsplit(conditionMessage(err), "\n", fixed = TRUE)[[1]]
  expect_identical(message[1], "no LaTeX text for U+0679 in element 2 of `x` at byte 4")
  expect_match(message[2], "The character is \"\u0679\" (U+0679).", fixed = TRUE)
  expect_match(message[3], "`fallback`", fixed = TRUE)
  expect_identical(list(err$element, err$code, err$byte, err$line, err$path),
                   list(2L, 0x679L, 4, 2, NA_character_))
  # The file door stops too and leaves no output behind.
  input <- local_bytes_file("line one\nline \u0679\n")
  output <- withr::local_tempfile()
  err <- tryCatch(.Call(inkmorph:::C_InkmorphFileStyled, input, output, code("from", "text"), NA_integer_, NA_integer_,
                        code("fallback", "error"), NA_integer_, NA_integer_, TRUE, NA_integer_),
                  inkmorph_error_unmapped = identity)
  expect_s3_class(err, "inkmorph_error_unmapped")
  expect_identical(list(err$element, err$code, err$byte, err$line, err$path),
                   list(NA_integer_, 0x679L, 15, 2, input))
  expect_false(file.exists(output))
})

test_that("math runs and kept spaces apply to the new renderings", {
  local_utf8_ctype()
  x <- "\u211d \u2115 x\u207b \u018f a"
  expect_identical(convert_rules(x, math = "dollar"),
                   paste("\\inkmorphchar{211D}{$\\mathbb{R}$} \\inkmorphchar{2115}{$\\mathbb{N}$}",
                         "x\\inkmorphchar{207B}{$^{\\inkmorphminus }$} \\inkmorphchar{018F}{\\inkmorphLatinSchwa{}} a"))
  expect_identical(convert_rules(x, math = "bare", spaces = "bare"),
                   paste("\\inkmorphchar{211D}{\\mathbb{R}} \\inkmorphchar{2115}{\\mathbb{N}}",
                         "x\\inkmorphchar{207B}{^{\\inkmorphminus }} \\inkmorphchar{018F}{\\inkmorphLatinSchwa{}} a"))
})

test_that("file and string doors agree under every setting", {
  local_utf8_ctype()
  text <- paste0(readLines(test_path("fixtures", "multilingual.txt"), encoding = "UTF-8", warn = FALSE), collapse = "\n")
  text <- paste0(text, "\nCafe\u0301 ---,, \\x \u1e17\u0301 \u0301 \u211d\u2082 \u200e\u0679 \u0001\n")
  choices <- inkmorph:::rule_choices
  for (from in choices("from")) for (math in choices("math")) for (spaces in choices("spaces"))
    for (fallback in setdiff(choices("fallback"), "error")) {
    expect_identical(convert_rules_file(text, from, math, spaces, fallback),
                     utf8_bytes(convert_rules(text, from, math, spaces, fallback)),
                     label = paste("setting", from, math, spaces, fallback))
  }
})

test_that("the table's rule keeps the bytes of InkmorphFile", {
  local_utf8_ctype()
  files <- c(list.files(test_path("fixtures"), pattern = "[.]txt$", full.names = TRUE),
             list.files(test_path("..", "..", "tools", "fuzz", "corpus"), full.names = TRUE))
  skip_if(length(files) < 3, "no corpus files")
  for (file in files) {
    exact <- withr::local_tempfile()
    styled <- withr::local_tempfile()
    ok <- tryCatch({
      .Call(inkmorph:::C_InkmorphFile, file, exact)
      TRUE
    }, inkmorph_error_encoding = function(e) FALSE)
    if (!ok) next
    # Every other rule left alone, and both styles bare under each fallback.
    .Call(inkmorph:::C_InkmorphFileStyled, file, styled, code("from", "table"), NA_integer_, NA_integer_,
          NA_integer_, NA_integer_, NA_integer_, TRUE, NA_integer_)
    expect_identical(read_bytes(styled), read_bytes(exact), label = basename(file))
    for (fallback in seq_along(inkmorph:::rule_choices("fallback"))) {
      .Call(inkmorph:::C_InkmorphFileStyled, file, styled, code("from", "table"), code("math", "bare"),
            code("spaces", "bare"), fallback, NA_integer_, NA_integer_, TRUE, NA_integer_)
      expect_identical(read_bytes(styled), read_bytes(exact), label = basename(file))
    }
  }
})

test_that("a base waits for its marks across the slices of a string and the blocks of a file", {
  local_utf8_ctype()
  # Strings are walked in slices of 4 MiB, files read in blocks of 1 MiB:
  # the base is the last byte of one, its mark the first bytes of the next.
  for (cut in c(4 * 2^20, 2^20)) {
    x <- paste0(strrep("a", cut - 1), "e\u0301\u0323--")
    expected <- paste0(strrep("a", cut - 1), "\\tipaupperaccent{1}{\\d{e}}-{}-")
    expect_identical(convert_rules(x), expected)
    expect_identical(rawToChar(convert_rules_file(x)), expected)
  }
  # More marks than a unit holds: the rest go out on their own.
  x <- paste0("e", strrep("\u0301", 20))
  out <- convert_rules(x)
  expect_identical(regmatches(out, gregexpr("\\\\'\\{\\}", out))[[1]], rep("\\'{}", 4))
})

test_that("the per-character view agrees with the converter and names its source", {
  local_utf8_ctype()
  codes <- c(0x41L, 0x5CL, 0xE9L, 0x219L, 0x18FL, 0x2082L, 0x211DL, 0x1E17L, 0x1E6DL, 0x200EL, 0x679L, 0x301L)
  view <- .Call(inkmorph:::C_LatexRendering, codes, code("from", "text"), code("math", "ensuremath"))
  expect_identical(view$source, c("table", "table", "table", "extra", "extra", "compatibility", "compatibility",
                                  "decomposition", "decomposition", "dropped", "fallback", "composition"))
  expect_identical(view$mode, c("text", "text", "text", "text", "text", "text", "math", "text", "text", "text",
                                "text", "text"))
  expect_identical(view$package[8], "tipa")
  expect_identical(view$encoding[5], "T2A")
  # The converter sets the right-to-left letter in a run of its own.
  in_runs <- ifelse(codes == 0x679L, sprintf("\\inkmorphrtl{\\inkmorpharabic{%s}}", view$text), view$text)
  expect_identical(in_runs, convert_rules(intToUtf8(codes, multiple = TRUE), spaces = "bare"))
  expect_identical(.Call(inkmorph:::C_LatexRendering, 0x679L, code("from", "table"), code("math", "bare"))$text, "\u0679")
})

test_that("unmapped() reports what the fallback acts on and what is dropped", {
  local_utf8_ctype()
  x <- "a\u200e\u0679\u0001\u0219"
  text <- .Call(inkmorph:::C_Unmapped, x, code("from", "text"))
  expect_identical(text$code, c(0x200EL, 0x679L, 1L))
  expect_identical(text$status, c("dropped", "unmapped", "unmapped"))
  latex <- .Call(inkmorph:::C_Unmapped, x, code("from", "latex"))
  expect_identical(latex$code, c(0x200EL, 0x679L))
  table <- .Call(inkmorph:::C_Unmapped, x, code("from", "table"))
  expect_identical(table$code, c(0x200EL, 0x679L, 0x219L))
  expect_identical(unique(table$status), "unmapped")
  path <- local_bytes_file(x)
  expect_identical(.Call(inkmorph:::C_UnmappedFile, path, code("from", "text"))$status, text$status)
})
