# The conversion settings of to_latex() and inkmorph_file(): the exact-bytes
# setting against the table's own file entry point, file and string alike
# under every setting, the input modes, and the fallback policy.

fixture_texts <- function() {
  paths <- c(list.files(test_path("fixtures", "fuzz-texts"), full.names = TRUE),
             list.files(test_path("fixtures", "corpus"), full.names = TRUE),
             test_path("fixtures", c("multilingual.txt", "running-text.txt")))
  paths[file.exists(paths)]
}

test_that("from = \"table\" with its defaults writes the bytes of the table's file entry point", {
  for (path in fixture_texts()) {
    table_out <- withr::local_tempfile()
    .Call("InkmorphFile", path, table_out, PACKAGE = "inkmorph")
    expected <- read_bytes(table_out)
    out <- withr::local_tempfile()
    inkmorph_file(path, out, from = "table")
    expect_identical(read_bytes(out), expected, label = basename(path))
    text <- readChar(path, file.size(path), useBytes = TRUE)
    Encoding(text) <- "UTF-8"
    expect_identical(utf8_bytes(to_latex(text, from = "table")), expected, label = basename(path))
  }
  # The table's own settings, given explicitly, are the same setting.
  text <- "a|b \u03bd x\u2264 \u4e2d \\"
  expect_identical(to_latex(text, from = "table"),
                   to_latex(text, from = "table", math = "bare", spaces = "bare", fallback = "keep"))
  # A setting given explicitly still applies under the table's rule.
  expect_false(identical(to_latex(text, from = "table", math = "dollar"), to_latex(text, from = "table")))
})

test_that("file and string conversion agree under every setting", {
  # Every choice of every rule, but the fallback that stops.
  choices <- inkmorph:::rule_choices
  settings <- expand.grid(from = choices("from"), math = choices("math"), spaces = choices("spaces"),
                          fallback = setdiff(choices("fallback"), "error"), stringsAsFactors = FALSE)
  # Decomposed letters, a mark with no base at the start and after a line
  # end, stacked marks, dropped and unmapped characters, ligature pairs.
  text <- paste0("\u0301Cafe\u0301 -- `` x\u2264y \u1e17 t\u0323 \u200fH\u2082O \u211d \u4e2d\n",
                 "\u0300a\\b {c} %d \u03bd \u0219\u0163 ---\r\n\u0435\u0308 \u2713")
  input <- local_bytes_file(text)
  big <- readChar(test_path("fixtures", "corpus", "latin.txt"), 1e6, useBytes = TRUE)
  Encoding(big) <- "UTF-8"
  big_input <- local_bytes_file(big)
  for (i in seq_len(nrow(settings))) {
    s <- as.list(settings[i, ])
    label <- paste(unlist(s), collapse = "/")
    for (case in list(list(text, input), list(big, big_input))) {
      out <- withr::local_tempfile()
      do.call(inkmorph_file, c(list(case[[2]], out), s))
      expect_identical(read_bytes(out), utf8_bytes(do.call(to_latex, c(list(case[[1]]), s))), label = label)
    }
  }
})

test_that("a file cut into blocks between the two characters of a ligature pair converts as the string", {
  # The file is read in blocks of 256 KiB: the first character of each pair
  # ends a block, the second starts the next one.
  pairs <- c("!`", "?`", "''", "<<", ">>", "--", ",,")
  block <- 2^18
  text <- paste0(strrep("a", block - 1), pairs[1], paste0(strrep("a", block - 2), pairs[-1], collapse = ""), "\n")
  input <- local_bytes_file(text)
  for (from in c("text", "bibtex", "latex")) {
    out <- withr::local_tempfile()
    inkmorph_file(input, out, from = from)
    expect_identical(read_bytes(out), utf8_bytes(to_latex(text, from = from)), label = from)
  }
})

test_that("plain text prints as typed and LaTeX input keeps its ASCII", {
  cases <- c("C:\\temp", "\\section{Intro}", "50% of $5 & #1 ~ ^ _", "a--b---c ``q'' !` ?` ,, << >>",
             "http://example.org/a*b|c")
  for (text in cases) {
    out <- to_latex(text)
    # Nothing of the input's markup survives as markup: no bare special.
    expect_false(grepl("(^|[^\\\\])[%$&#_^~]", gsub("\\\\[%$&#_{}]", "", out)), label = text)
    expect_false(grepl("--|``|''|!`|\\?`|,,|<<|>>", out), label = text)
  }
  expect_identical(to_latex("\\section{Intro}", from = "latex"), "\\section{Intro}")
  bib <- "@book{kavafis1911, title = {\u03a0\u03bf\u03b9\u03ae\u03bc\u03b1\u03c4\u03b1}, note = {Vi\u1ec7t}}"
  # The ASCII stretches stay byte for byte; each run above U+007F is
  # converted as it would be alone (with bare spaces: a run alone ends
  # its element, where "keep" would close a control word with "{}").
  runs <- regmatches(bib, gregexpr("[\x01-\x7f]+|[^\x01-\x7f]+", bib, perl = TRUE))[[1]]
  ascii <- !grepl("[^\x01-\x7f]", runs, perl = TRUE)
  runs[!ascii] <- to_latex(runs[!ascii], from = "latex", spaces = "bare")
  expect_identical(to_latex(bib, from = "latex", spaces = "bare"), paste(runs, collapse = ""))
  expect_identical(to_latex(bib, from = "latex"), to_latex(bib, from = "latex", spaces = "bare"))
  expect_false(any(grepl("[^\x01-\x7f]", runs, perl = TRUE)))
  # A decomposed letter finds the row of its composed form.
  expect_identical(to_latex("Cafe\u0301"), to_latex("Caf\u00e9"))
  expect_identical(to_latex("Cafe\u0301", from = "latex"), to_latex("Caf\u00e9", from = "latex"))
})

test_that("the fallback decides what a character without a text becomes", {
  text <- c("ok", "a\u4e2db", "\U0001F600")
  expect_identical(to_latex(text), c("ok", "a\\inkmorphunmapped{4E2D}b", "\\inkmorphunmapped{1F600}"))
  expect_identical(to_latex(text, fallback = "keep"), text)
  expect_identical(to_latex(text, fallback = "drop"), c("ok", "ab", ""))
  cnd <- tryCatch(to_latex(text, fallback = "error"), error = identity)
  expect_s3_class(cnd, "inkmorph_error_unmapped")
  expect_s3_class(cnd, "inkmorph_error")
  expect_equal(lapply(list(cnd$element, cnd$code, cnd$byte, cnd$line), as.numeric), list(2, 0x4E2D, 2, 1))
  expect_match(conditionMessage(cnd), "U+4E2D", fixed = TRUE)
  # Dropped format characters are no business of the fallback.
  expect_identical(to_latex("a\u200fb\ufeff", fallback = "error"), "ab")

  path <- local_bytes_file("line one\nzwei \u00fc \u4e2d\n")
  out <- withr::local_tempfile()
  writeLines("old", out)
  cnd <- tryCatch(inkmorph_file(path, out, fallback = "error"), error = identity)
  expect_s3_class(cnd, "inkmorph_error_unmapped")
  expect_equal(lapply(list(cnd$code, cnd$byte, cnd$line), as.numeric), list(0x4E2D, 18, 2))
  expect_identical(cnd$path, path)
  expect_identical(readLines(out), "old")
})
