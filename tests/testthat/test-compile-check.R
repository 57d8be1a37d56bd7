# The pdfLaTeX compile check: its parts on their own, and the whole table
# against the recorded fixtures when pdflatex is present.

test_that("row_requirements() gives each script its context", {
  ns <- compile_internals()
  cases <- read.table(header = TRUE, sep = "|", quote = "", strip.white = TRUE, text = r"(
    block                             | mode | text               | context      | encoding | babel
    Latin-1 Supplement                | text | \'e                | latin        | T1       | NA
    Latin Extended Additional         | text | \'\ACIRCUMFLEX     | vietnamese   | T5       | NA
    Latin Extended Additional         | text | \h{A}              | vietnamese   | T5       | NA
    Latin Extended Additional         | text | \d{A}              | latin        | T1       | NA
    Latin Extended-B                  | text | \OHORN             | vietnamese   | T5       | NA
    Latin Extended-B                  | text | \m{B}              | african      | T4       | NA
    Latin Extended-A                  | text | \B{h}              | african      | T4       | NA
    IPA Extensions                    | text | \tsh               | african      | T4       | NA
    IPA Extensions                    | text | \M{d}              | african      | T4       | NA
    Greek Extended                    | text | \<\~\textalpha     | greek        | LGR      | polutonikogreek
    Cyrillic                          | text | \CYRZH             | cyrillic     | T2A      | NA
    Cyrillic                          | text | \cyrkhk            | cyrillic-x2  | X2       | NA
    Cyrillic                          | text | \CYRSEMISFTSN      | cyrillic-t2c | T2C      | NA
    Cyrillic                          | text | \CYRFITA           | cyrillic-ot2 | OT2      | NA
    Arabic                            | text | \alef              | arabic       | LAE      | arabic
    Arabic                            | text | \farsikaf          | persian      | LFE      | farsi
    General Punctuation               | text | \ZWNJ              | persian      | LFE      | farsi
    Currency Symbols                  | text | \hebnewsheqel      | hebrew       | LHE      | hebrew
    Alphabetic Presentation Forms     | text | \HebBetDagesh      | hebrew       | LHE      | hebrew
    Thai                              | text | \thaiKoKai         | thai         | LTH      | thai
    Georgian Supplement               | text | \geoA              | georgian     | T8M      | georgian
    Mathematical Operators            | math | \leq               | latin        | T1       | NA
  )")
  got <- ns$row_requirements(cases$block, cases$mode, cases$text)
  expect_identical(got$context, cases$context)
  expect_identical(got$encoding, cases$encoding)
  expect_identical(got$babel, ifelse(cases$babel == "NA", NA_character_, cases$babel))
  expect_identical(got$math, cases$mode == "math")

  # The context's packages, then the row's own from the table source;
  # those that every context loads are left to it.
  codes <- c(0x10144, 0x0531, 0x00E9, 0x2254)
  tab <- latex_table()
  rows <- tab[match(codes, tab$code), ]
  packages <- ns$row_packages(codes)
  expect_identical(packages, list("athnum", character(), character(), "mathtools"))
  expect_identical(ns$row_requirements(rows$block, rows$mode, rows$latex, packages)$packages,
                   list(c("textalpha", "athnum"), "armtex", character(), character()))
})

test_that("requirement_preamble() loads the needed encoding last", {
  ns <- compile_internals()
  expect_identical(
    ns$requirement_preamble("LAE,LFE", "farsi", "athnum"),
    c("\\usepackage[T1,LAE,LFE]{fontenc}", "\\usepackage{textcomp}",
      "\\usepackage{amsmath,amssymb,mathtools}", "\\usepackage[english,farsi]{babel}",
      "\\usepackage{athnum}")
  )
  expect_identical(ns$requirement_preamble("T1", NA, character())[1], "\\usepackage[T1]{fontenc}")
})

test_that("parse_tex_log() finds TeX's first error, the command it names and the line", {
  undefined <- c("(./rows.tex", "! Undefined control sequence.", "l.12 {\\HebAlef",
                 "                 {}}\\par", "! Emergency stop.")
  expect_identical(parse_tex_log(undefined),
                   list(error = "! Undefined control sequence.", command = "\\HebAlef", line = 12L))
  in_macro <- c("! Undefined control sequence.", "<recently read> \\LVec ", "", "l.11 {$\\LVec {}",
                "$}\\par")
  expect_identical(parse_tex_log(in_macro)$command, "\\LVec")
  expect_identical(parse_tex_log(in_macro)$line, 11L)
  no_line <- c("! LaTeX Error: File `armtex.sty' not found.", "", "Type X to quit")
  expect_identical(parse_tex_log(no_line)$line, NA_integer_)
  expect_identical(parse_tex_log(c("This is pdfTeX", "Output written"))$error, NA_character_)
})

test_that("classify_tex_error() sorts TeX's errors into the fixture's reasons", {
  cases <- c(
    "! Undefined control sequence." = "command not defined in its context",
    "! Font LHE/cmr/m/n/10=jerus10 at 10.0pt not loadable: Metric (TFM) file not found." =
      "no font for this encoding in Debian's TeX Live",
    "! Package fontenc Error: Encoding file `t8menc.def' not found." =
      "no font for this encoding in Debian's TeX Live",
    "! LaTeX Error: File `armtex.sty' not found." = "package not in Debian's TeX Live",
    "! LaTeX Error: Command \\peh unavailable in encoding LAE." = "command not in the font encoding",
    "! Missing character: There is no ^^a3 in font cmr10!" = "character missing from the font",
    "! Missing $ inserted." = "command for the other mode",
    "! LaTeX Error: Command \\textbullet invalid in math mode." = "command for the other mode",
    "! Extra }, or forgotten $." = "other TeX error"
  )
  expect_identical(classify_tex_error(names(cases)), unname(cases))
  expect_identical(classify_tex_error(NA_character_), NA_character_)
})

test_that("find_failures() finds every culprit, with and without TeX's line hint", {
  bad <- c(3L, 4L, 17L, 40L)
  fake <- function(hint) {
    runs <- 0L
    compile <- function(positions) {
      runs <<- runs + 1L
      hit <- which(positions %in% bad)
      if (!length(hit)) return(list(ok = TRUE, row = NA_integer_))
      list(ok = FALSE, error = paste("row", positions[hit[1]]), row = hint(hit[1], length(positions)))
    }
    environment()
  }
  hints <- list(
    exact = function(at, n) at,
    none = function(at, n) NA_integer_,
    wrong = function(at, n) if (at < n) at + 1L else NA_integer_
  )
  for (name in names(hints)) {
    f <- fake(hints[[name]])
    found <- find_failures(1:40, f$compile)
    expect_identical(found$positions, bad, info = name)
    expect_identical(vapply(found$results, `[[`, "", "error"), paste("row", bad), info = name)
  }
  exact <- fake(hints$exact)
  find_failures(1:40, exact$compile)
  expect_lte(exact$runs, 1L + 2L * length(bad))
  expect_identical(find_failures(1:10, fake(hints$exact)$compile)$positions, c(3L, 4L))
  expect_identical(find_failures(integer(), fake(hints$exact)$compile)$positions, integer())
})

test_that("a real pdflatex run names the row that fails and TeX's reason", {
  skip_without_pdflatex()
  ns <- compile_internals()
  dir <- withr::local_tempdir()
  preamble <- ns$requirement_preamble("T1", NA, character())
  texts <- c("\\textless ", "\\nosuchcommandhere ", "x", "\\leq ")
  compile <- group_compiler(preamble, texts, FALSE, dir, Sys.which("pdflatex"))
  found <- find_failures(seq_along(texts), compile)
  expect_identical(found$positions, c(2L, 4L))
  expect_identical(found$results[[1]]$command, "\\nosuchcommandhere")
  expect_identical(classify_tex_error(vapply(found$results, `[[`, "", "error")),
                   c("command not defined in its context", "command for the other mode"))
  # A name with shell syntax in it reaches pdflatex as one argument.
  odd <- file.path(dir, "a b;$(touch x)")
  expect_true(run_pdflatex(check_document(preamble, "x", FALSE), odd, Sys.which("pdflatex"))$ok)
  expect_false(file.exists("x"))
})

# Compile-checks `tab`'s rows and compares what compiles with the fixtures.
expect_compiles_as_recorded <- function(tab) {
  recorded <- read_compile_fixture(test_path("fixtures", "compile-results.tsv"))
  failures <- read_compile_fixture(test_path("fixtures", "compile-failures.tsv"))
  result <- compile_check(tab)

  was <- recorded$found[match(result$code, recorded$code)]
  stopped <- result$found == "none" & !is.na(was) & was != "none"
  expect_identical(format_code(result$code[stopped]), character(),
                   label = "rows that compiled and no longer compile")
  new_failure <- result$found == "none" & !(result$code %in% failures$code)
  expect_identical(format_code(result$code[new_failure]), character(),
                   label = "rows that fail and are not recorded as failing")
  disagree <- result$found != "none" & result$found != result$declared
  expect_identical(format_code(result$code[disagree]), character(),
                   label = "rows that compile only in the other mode than declared")
}

test_that("the compile fixture has one line per table row", {
  recorded <- read_compile_fixture(test_path("fixtures", "compile-results.tsv"))
  expect_identical(sort(recorded$code), sort(latex_table()$code),
                   label = "rows of the fixture (rerun tools/compile-check.R when the table changes)")
})

test_that("a row of each block, mode and script context compiles as recorded", {
  skip_without_pdflatex()
  rows <- sample_table_rows(compiling = TRUE)
  expect_true(all(c("text", "math") %in% rows$mode))
  expect_compiles_as_recorded(rows)
})

test_that("the whole table compiles as recorded, each row in its declared mode", {
  skip_on_cran()
  skip_without_pdflatex()
  expect_compiles_as_recorded(latex_table())
})

# Of the recorded default texts beyond the table, the first and the last of
# each source and set of needs, and a stacked accent, a decomposed letter
# with a script's command, a compatibility form and a math sign of amssymb.
sample_rendering_codes <- function(recorded) {
  key <- paste(recorded$source, recorded$package)
  keep <- !duplicated(key) | !duplicated(key, fromLast = TRUE)
  union(recorded$code[keep], c(0x1E7B, 0x01EF, 0x2082, 0x2272))
}

# Compile-checks the default texts of `codes`, which must be those of the
# fixture, and expects every one of them to compile.
expect_renderings_compile <- function(codes, recorded) {
  result <- rendering_compile_check(codes)
  at <- match(result$code, recorded$code)
  expect_false(anyNA(at), label = "codes missing from compile-renderings.tsv")
  changed <- !is.na(at) & result$latex != recorded$latex[at]
  expect_identical(format_code(result$code[changed]), character(),
                   label = "texts that differ from compile-renderings.tsv")
  # Every one of them typesets under latex_requirements() of its character:
  # a raised Greek or IPA letter with its script's encoding or package, a
  # Cyrillic base under tipa's accent with X2, a math sign in math.
  expect_identical(format_code(result$code[!result$compiles]), character(),
                   label = "renderings that do not compile")
}

test_that("a default text of each source and set of needs compiles", {
  skip_without_pdflatex()
  recorded <- read_compile_fixture(test_path("fixtures", "compile-renderings.tsv"))
  expect_renderings_compile(sample_rendering_codes(recorded), recorded)
})

test_that("every text the defaults write beyond the table compiles", {
  skip_on_cran()
  skip_without_pdflatex()
  recorded <- read_compile_fixture(test_path("fixtures", "compile-renderings.tsv"))
  codes <- rendering_check_codes()
  expect_identical(sort(recorded$code), sort(codes),
                   label = "code points of compile-renderings.tsv (rerun tools/compile-check.R)")
  expect_renderings_compile(codes, recorded)
  expect_identical(recorded$compiles, rep("yes", nrow(recorded)),
                   label = "compiles column of compile-renderings.tsv")
})

test_that("all the default texts beyond the table typeset together in one document", {
  skip_without_pdflatex()
  # Under latex_requirements() of them all: the definitions one script
  # loads must not catch another's text (inkmorph.sty's Greek dialytika
  # composites took the \" of \"{\~o}).
  recorded <- read_compile_fixture(test_path("fixtures", "compile-renderings.tsv"))
  shown <- latex_rendering(recorded$code)
  together <- run_pdflatex(check_document(latex_requirements(shown$char), shown$latex, FALSE),
                           withr::local_tempdir(), Sys.which("pdflatex"),
                           dirname(latex_support_path()))
  expect_true(together$ok, label = paste("all renderings in one document:", together$error))
})
