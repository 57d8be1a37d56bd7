# from_latex(): LaTeX and BibTeX read back as NFC Unicode, the round trip
# from to_latex(), the reader's features, the unknown-macro policy and
# undecoded(), the file door.

nfc <- function(x) utf8::utf8_normalize(x)

# The forward texts that two characters share, as the reverse table finds
# them: text and the code that cannot come back.
shared_texts <- function() {
  shared <- .Call(inkmorph:::C_ReverseShared)
  data.frame(text = shared$text, char = sprintf("%04X", shared$second), stringsAsFactors = FALSE)
}

# Every character the forward direction writes a text for: rows, extra
# rows, decompositions and compatibility forms.
forward_chars <- function() {
  codes <- sort(unique(c(latex_table()$code, 0xA0:0x24FF, 0x1E00:0x1FFF)))
  chars <- intToUtf8(codes, multiple = TRUE)
  source <- latex_rendering(chars)$source
  chars[!source %in% c("fallback", "dropped")]
}

test_that("every character to_latex() writes reads back, in every setting and through BibTeX", {
  skip_if_not_installed("utf8")
  chars <- forward_chars()
  codes <- vapply(chars, utf8ToInt, 0L, USE.NAMES = FALSE)
  known <- codes %in% strtoi(shared_texts()$char, 16L)
  ascii <- intToUtf8(0x20:0x7E, multiple = TRUE)
  for (math in c("ensuremath", "bare", "dollar")) for (spaces in c("keep", "bare")) {
    text <- to_latex(c(chars, ascii), math = math, spaces = spaces)
    back <- from_latex(text)
    failed <- c(chars[nfc(back[seq_along(chars)]) != nfc(chars) & !known],
                ascii[back[-seq_along(chars)] != ascii])
    expect_identical(failed, character(), label = paste("round trip", math, spaces))
    # BibTeX input is LaTeX: its ASCII is markup, passed on as it is.
    beyond <- codes >= 0x80
    bib <- from_latex(to_latex(chars[beyond], from = "bibtex", math = math, spaces = spaces), from = "bibtex")
    expect_identical(chars[beyond][nfc(bib) != nfc(chars[beyond]) & !known[beyond]], character(),
                     label = paste("bibtex", math, spaces))
  }
})

test_that("running text in many scripts reads back whole", {
  skip_if_not_installed("utf8")
  files <- c(test_path("fixtures", "multilingual.txt"), test_path("fixtures", "running-text.txt"),
             list.files(test_path("fixtures", "corpus"), full.names = TRUE))
  lines <- unlist(lapply(files, readLines, encoding = "UTF-8", warn = FALSE))
  # The characters whose text another character shares cannot come back,
  # nor the invisible ones that to_latex() drops.
  chars <- unique(unlist(strsplit(lines, "")))
  lost <- c(intToUtf8(strtoi(shared_texts()$char, 16L), multiple = TRUE),
            chars[latex_rendering(chars)$source == "dropped"])
  lines <- lines[!vapply(strsplit(lines, ""), function(ch) any(ch %in% lost), NA)]
  expect_gt(length(lines), 400)
  back <- from_latex(to_latex(lines))
  expect_identical(lines[nfc(back) != nfc(lines)], character())
})

test_that("no two characters of different NFC share a forward text beyond the known list", {
  known <- utils::read.delim(test_path("fixtures", "shared-forward-texts.tsv"), comment.char = "#",
                             quote = "", colClasses = "character", encoding = "UTF-8")
  found <- shared_texts()
  key <- function(d) paste(d$text, d$char)
  expect_identical(setdiff(key(found), key(known)), character(), label = "newly shared texts")
  expect_identical(setdiff(key(known), key(found)), character(), label = "listed texts no longer shared")
})

test_that("the reader reads LaTeX as TeX does", {
  cases <- read.table(header = TRUE, sep = "@", quote = "", strip.white = TRUE, stringsAsFactors = FALSE,
                      encoding = "UTF-8", comment.char = "", text = "
    input                                   @ want
    \\'e \\' e \\'{e} {\\'e} \\'{ e}         @ é é é é é
    \\\" a {\\` e} \\^o \\~n \\=a \\u{a}      @ ä è ô ñ ā ă
    \\c c \\c{S} \\d{t} \\k{a} \\v{s} \\H{o} @ ç Ş ṭ ą š ő
    \\r{a}\\r a \\.z \\b{b}                  @ åå ż ḇ
    \\'{\\i} \\'\\i \\\"{\\i} \\v{\\j}       @ í íï ǰ
    \\'{\\=a} \\'{\\^a} \\^{\\'a} \\d{\\^e} @ ā́ ấ á̂ ệ
    \\i \\j \\aa \\AA \\ae \\oe \\o \\ss \\l  @ ıȷåÅæœøßł
    \\S \\P \\pounds \\copyright \\dag       @ §¶£©†
    \\ldots{} \\TeX{} and \\LaTeX            @ … TeX and LaTeX
    \\textalpha \\textOmega{} \\CYRZH{}       @ αΩ Ж
    \\& \\% \\$ \\# \\_ \\{ \\}              @ & % $ # _ { }
    \\textbackslash{} \\texttildelow{} x   @ \\ ~ x
    a--b---c ``q'' ,,d !` ?` <<e>>           @ a–b—c “q” „d ¡ ¿ «e»
    -{}- '{}' don't `x'                      @ -- '' don't `x'
    a~b                                      @ a\u00a0b
    \\alpha{}b \\alpha b \\alpha  b          @ αb αb αb
    $\\omega$ $x \\leq y$ \\(\\alpha\\)       @ ω x ≤y α
    \\ensuremath{\\sum} \\[\\infty\\] $$\\pi$$ @ ∑ ∞ π
    $x^2_i$                                  @ x^2_i
    a% comment to the end\\n  b              @ ab
    \\url{a%b~c_d} \\path{x\\y}              @ a%b~c_d x\\y
    \\href{http://x.org/%7e}{t\\\"ext} \\verb|\\a{|  @ tëxt \\a{
    \\emph{a} \\textbf{b} \\texttt{c} \\mbox{d} {\\itshape e} @ a b c d e
    l1\\\\l2\\par l3                         @ l1\\nl2\\nl3
    \\inkmorphunmapped{4E2D} \\inkmorphunmapped{1F600} @ 中 😀
    \\inkmorphchar{00E9}{\\'e} \\inkmorphrtl{\\HebAlef} @ é א
    Cafe\u0301 e\\'{}                         @ Café é
    {\\}} x} {                                @ } x{}
  ")
  cases$input <- gsub("\\n", "\n", cases$input, fixed = TRUE)
  cases$want <- sub("\\{\\}$", " ", gsub("\\n", "\n", cases$want, fixed = TRUE))
  expect_identical(from_latex(cases$input), enc2utf8(cases$want))
})

test_that("BibTeX fields lose their case braces and join their white space", {
  expect_identical(from_latex(c("{The} {R} Journal", "Erd{\\H{o}}s,\n   Paul", "{\\\"{O}}sterreich"), from = "bibtex"),
                   c("The R Journal", "Erdős, Paul", "Österreich"))
})

test_that("math is read as Unicode or kept as written", {
  x <- c("a $x \\leq y$ b", "\\(\\alpha\\) \\ensuremath{\\beta} $$\\gamma$$")
  expect_identical(from_latex(x), c("a x ≤y b", "α β γ"))
  expect_identical(from_latex(x, math = "keep"), x)
})

test_that("unknown control sequences are kept, dropped or an error, and undecoded() lists them", {
  x <- c("\\foo{a}{b} c \\qux x", "\\unknown y \\'e", NA)
  expect_identical(from_latex(x), c("\\foo{a}{b} c \\qux x", "\\unknown y é", NA))
  expect_identical(from_latex(x, unknown = "drop"), c("ab c x", "y é", NA))
  cnd <- expect_error(from_latex(x, unknown = "error"), class = "inkmorph_error_undecoded")
  expect_identical(c(cnd$command, cnd$element, cnd$position), c("\\foo", "1", "1"))
  cnd <- expect_error(from_latex(c("ok", "é } x"), unknown = "error"), class = "inkmorph_error_undecoded")
  expect_identical(c(cnd$command, cnd$element, cnd$position), c("}", "2", "3"))
  listed <- undecoded(c("\\foo{x} and \\foo", "é \\baz }"))
  expect_identical(listed, data.frame(command = c("\\foo", "\\baz", "}"), count = c(2, 1, 1),
                                      element = c(1, 2, 2), position = c(1, 3, 8),
                                      status = c("kept", "kept", "dropped")))
  expect_identical(undecoded("\\foo", unknown = "drop")$status, "dropped")
  expect_identical(nrow(undecoded(to_latex("Καλημέρα ≤ ∞"))), 0L)
  # A kept name stays apart from the letters after its group.
  expect_identical(from_latex("{i\\TeX }{\\Dash}{Document}"), "iTeX\\Dash{}Document")
  # A lone backslash at the end never fails the call.
  expect_identical(from_latex("a\\"), "a\\")
})

test_that("invalid UTF-8 is the same encoding error as in to_latex()", {
  bad <- c("ok", "a\xffb")
  Encoding(bad) <- "bytes"
  forward <- expect_error(to_latex(bad), class = "inkmorph_error_encoding")
  back <- expect_error(from_latex(bad), class = "inkmorph_error_encoding")
  expect_identical(c(back$element, back$byte), c(forward$element, forward$byte))
})

test_that("data frames, factors and NA keep their shape", {
  df <- data.frame(a = c("\\'e", NA), n = 1:2, f = factor(c("\\ss", "\\ss")), stringsAsFactors = FALSE)
  out <- from_latex(df)
  expect_identical(out$a, c("é", NA))
  expect_identical(out$n, 1:2)
  expect_identical(out$f, factor(c("ß", "ß")))
  expect_identical(from_latex(c(k = "\\o")), c(k = "ø"))
  expect_identical(from_latex(NA), NA_character_)
})

test_that("inkmorph_file(to = \"text\") streams what from_latex() reads, across block ends", {
  # Constructs cut by every block end of the file reader, and a comment
  # that runs across one.
  unit <- "{\\\"O}sterreich \\'{\\i} \\textalpha{} \\url{a%b} $\\leq$ % note\n"
  text <- strrep(unit, 30000)
  input <- withr::local_tempfile()
  output <- withr::local_tempfile()
  writeBin(charToRaw(text), input)
  inkmorph_file(input, output, to = "text")
  expect_identical(rawToChar(readBin(output, "raw", file.size(output))), enc2native(from_latex(text)))
  writeBin(charToRaw("ok\n\\nope{x}\n"), input)
  cnd <- expect_error(inkmorph_file(input, output, to = "text", unknown = "error"), class = "inkmorph_error_undecoded")
  expect_identical(c(cnd$command, cnd$byte, cnd$line), c("\\nope", "4", "2"))
  expect_error(inkmorph_file(input, output, to = "text", from = "text"), class = "inkmorph_error_argument")
})
