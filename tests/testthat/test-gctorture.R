# Every entry point under gctorture: R collects garbage at every allocation,
# so an object that the native code forgot to protect is freed while still
# in use, and the answer changes or R crashes. The inputs are long enough
# that the calls allocate well over a few hundred bytes (translating a
# latin1 element copies it; to_latex() builds one string per element).

# Calls f() with a garbage collection at every allocation.
under_gctorture <- function(f) {
  gctorture2(1L)
  on.exit(gctorture2(0L))
  f()
}

# What f() returns or signals, so that errors compare like answers.
outcome <- function(f) {
  tryCatch(list(value = f()),
           error = function(e) list(error = list(class = class(e), message = conditionMessage(e))))
}

# R's refusal of a .Call with the wrong number of arguments: such a case
# never reaches its entry point, whatever it compares.
is_arity_error <- function(result) {
  !is.null(result$error) && grepl("Incorrect number of arguments", result$error$message, fixed = TRUE)
}

long_text <- paste0("<", strrep("caf\u00e9 na\u00efve \u03b1\u03b2\u03b3 \u4e2d ", 100))
long_latin1 <- iconv(paste0("\u00e9", strrep("caf\u00e9 ", 300)), "UTF-8", "latin1")
long_unmapped <- structure(paste0("A", strrep("\u4e2d", 300)), names = "kept")
elements <- structure(
  c(long_text, NA, long_latin1, "", "\u2200\u2203 \U1D400", long_unmapped),
  dim = c(2L, 3L), dimnames = list(c("a", "b"), NULL)
)
# Many short elements: the result is a large vector, which R frees back to
# the system when it is collected, so a missing protection shows as a read
# of freed memory (and under AddressSanitizer as a report).
short_elements <- rep(c("\u00e9", "<a>", "x", "\u2200", "\u05d0"), 100)
invalid_elements <- c(long_text, "ok", rawToChar(as.raw(c(0x61, 0xE9, 0x62))))

# Code points of every source of latex_rendering(): table rows, a lone
# mark, canonical and compatibility decompositions, the extra list, a
# dropped format character, the fallback, ASCII; many of them, for a
# large result.
rendering_codes <- rep(c(0x41L, 0xE9L, 0x0301L, 0x1E17L, 0x2082L, 0x211DL, 0x2713L, 0x200FL,
                         0x4E2DL, 0x7CL, 0x10FFFFL), 40)

# The calls, each as a function; `files` holds the paths of the file door.
# A .Call passes every argument its entry point is registered with, the
# settings as the R functions encode them: the index of the choice among
# the native list of choices (code()), threads NA for the default.
gctorture_cases <- function(files) {
  code <- function(argument, choice) match(choice, inkmorph:::rule_choices(argument))
  # The bytes that inkmorph_file() writes for an input.
  converted <- function(input, ...) {
    unlink(files$output)
    inkmorph_file(input, files$output, ...)
    readBin(files$output, "raw", file.size(files$output))
  }
  list(
    "inkmorph, UTF-8 element" = function() inkmorph(c(long_text, long_text)),
    "inkmorph, latin1 element" = function() inkmorph(long_latin1),
    "inkmorph, no row" = function() inkmorph(long_unmapped),
    "inkmorph, NA" = function() inkmorph(NA_character_),
    "inkmorph, wrong type" = function() inkmorph(seq_len(500)),
    "inkmorph, empty vector" = function() inkmorph(character()),
    ".Call Inkmorph, a list" = function() .Call(inkmorph:::C_Inkmorph, as.list(letters)),
    "to_latex, matrix with NA, latin1 and names" = function() to_latex(elements),
    "to_latex, ensuremath" = function() to_latex(elements, math = "ensuremath"),
    "to_latex, many short elements" = function() to_latex(short_elements),
    "to_latex, invalid element" = function() to_latex(invalid_elements),
    "to_latex, wrong type" = function() to_latex(list("a")),
    ".Call ToLatex, wrong type" = function() .Call(inkmorph:::C_ToLatex, 1:10, code("from", "text"), code("math", "ensuremath"),
                                                              code("spaces", "keep"), code("fallback", "placeholder"),
                                                              NA_integer_, NA_integer_, NA_integer_),
    ".Call ToLatex, table" = function() .Call(inkmorph:::C_ToLatex, elements, code("from", "table"), code("math", "bare"),
                                                          code("spaces", "bare"), code("fallback", "keep"), NA_integer_,
                                                          NA_integer_, NA_integer_),
    "inkmorph_file" = function() converted(files$input),
    "inkmorph_file, dollar" = function() converted(files$input, math = "dollar"),
    "inkmorph_file, invalid input" = function() converted(files$invalid),
    "inkmorph_file, missing input" = function() converted(files$missing),
    ".Call InkmorphFile" = function() {
      unlink(files$output)
      .Call(inkmorph:::C_InkmorphFile, files$input, files$output)
      readBin(files$output, "raw", file.size(files$output))
    },
    ".Call InkmorphFile, NA" = function() .Call(inkmorph:::C_InkmorphFile, NA_character_, files$output),
    ".Call LatexRendering" = function() .Call(inkmorph:::C_LatexRendering, rendering_codes, code("from", "text"),
                                                        code("math", "ensuremath")),
    ".Call LatexRendering, bibtex" = function() .Call(inkmorph:::C_LatexRendering, rendering_codes, code("from", "bibtex"),
                                                                code("math", "dollar")),
    ".Call LatexRendering, wrong type" = function() .Call(inkmorph:::C_LatexRendering, 65, code("from", "text"),
                                                                    code("math", "ensuremath")),
    ".Call LatexTable" = function() .Call(inkmorph:::C_LatexTable),
    # The entry points alone: the data frame that unmapped() builds from
    # their columns is plain R, and slow under gctorture.
    ".Call Unmapped" = function() .Call(inkmorph:::C_Unmapped, c(elements, long_unmapped), code("from", "text")),
    ".Call Unmapped, latex" = function() .Call(inkmorph:::C_Unmapped, c(elements, long_unmapped), code("from", "latex")),
    ".Call UnmappedFile" = function() .Call(inkmorph:::C_UnmappedFile, files$input, code("from", "text")),
    ".Call UnmappedFile, invalid file" = function() .Call(inkmorph:::C_UnmappedFile, files$invalid, code("from", "text")),
    "unmapped, invalid file" = function() unmapped(file = files$invalid),
    ".Call Unmapped, wrong type" = function() .Call(inkmorph:::C_Unmapped, 1:3, code("from", "text")),
    # What a text needs, read by the core: its distinct characters, the
    # script contexts of texts, each row's needs; the choices and the
    # thread setting.
    ".Call DistinctCodes" = function() .Call(inkmorph:::C_DistinctCodes, c(elements, long_unmapped), FALSE),
    ".Call DistinctCodes, skipping invalid" = function() .Call(inkmorph:::C_DistinctCodes, invalid_elements, TRUE),
    ".Call DistinctCodes, invalid" = function() .Call(inkmorph:::C_DistinctCodes, invalid_elements, FALSE),
    ".Call DistinctCodesFile" = function() .Call(inkmorph:::C_DistinctCodesFile, files$input),
    ".Call DistinctCodesFile, invalid file" = function() .Call(inkmorph:::C_DistinctCodesFile, files$invalid),
    ".Call LatexRowNeeds" = function() .Call(inkmorph:::C_LatexRowNeeds),
    ".Call RowContexts" = function() {
      .Call(inkmorph:::C_RowContexts, rep(c("Cyrillic", "Latin Extended-A", "Arabic"), 50),
            rep(c("\\CYRABHCH ", "\\h{a}", "\\peh "), 50), rep(list(character(), "tipa", NULL), 50))
    },
    ".Call TextRequirements" = function() {
      .Call(inkmorph:::C_TextRequirements, rendering_codes, TRUE, code("from", "text"), code("math", "ensuremath"),
            NA_integer_)
    },
    ".Call TextRequirements, table" = function() {
      .Call(inkmorph:::C_TextRequirements, rendering_codes, FALSE, code("from", "table"), code("math", "bare"),
            NA_integer_)
    },
    ".Call SupportFacts" = function() .Call(inkmorph:::C_SupportFacts),
    ".Call ConversionChoices" = function() .Call(inkmorph:::C_ConversionChoices),
    ".Call ThreadReport" = function() .Call(inkmorph:::C_ThreadReport),
    "from_latex" = function() from_latex(c(to_latex(long_text), NA, "\\'e \\unknown{x} $\\alpha$", long_latin1)),
    "from_latex, bibtex" = function() from_latex(to_latex(elements, from = "bibtex"), from = "bibtex"),
    "undecoded" = function() undecoded(c("\\foo{a} \\bar", to_latex(long_text), NA)),
    "inkmorph_file, to text" = function() converted(files$input, to = "text"),
    ".Call ReverseShared" = function() .Call(inkmorph:::C_ReverseShared)
  )
}

# Each predicate on enough elements for a large logical result, in several
# encodings, and on a wrong type.
predicate_cases <- function() {
  x <- c(head(short_elements, 50), long_latin1, NA, "", "\U1D400", " \t", "7f")
  cases <- list()
  for (name in predicate_names) {
    predicate <- getExportedValue("inkmorph", name)
    cases[[name]] <- local({
      f <- predicate
      function() f(x)
    })
    cases[[paste(name, "wrong type")]] <- local({
      f <- predicate
      function() f(list("a"))
    })
  }
  cases
}

test_that("answers and errors are the same under gctorture", {
  local_utf8_ctype()
  expect_identical(Encoding(long_latin1), "latin1")
  # A file of several blocks of text, and one that is not UTF-8 part-way.
  files <- list(
    input = withr::local_tempfile(fileext = ".txt"),
    invalid = withr::local_tempfile(fileext = ".txt"),
    missing = withr::local_tempfile(fileext = ".txt"),
    output = withr::local_tempfile(fileext = ".tex")
  )
  writeBin(charToRaw(enc2utf8(strrep("<caf\u00e9> \u2200x \u03b1\u2264\u03b2 \u4e2d\n", 2000))), files$input)
  writeBin(c(charToRaw("caf\u00e9 au lait\n"), as.raw(0xC3), charToRaw("(\n")), files$invalid)

  cases <- c(gctorture_cases(files), predicate_cases())
  for (name in names(cases)) {
    plain <- outcome(cases[[name]])
    expect_false(is_arity_error(plain), label = paste(name, "is refused for its number of arguments"))
    expect_identical(outcome(function() under_gctorture(cases[[name]])), plain, label = name)
  }
})
