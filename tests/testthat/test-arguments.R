# The argument layer: one wording for a wrong argument in every exported
# function, the `argument` field, choices matched as match.arg() matches
# them, and the checks of the entry points for callers that bypass R.

# Wrong values for each kind of argument, and how the message describes
# them after "must be ..., not ".
wrong_values <- list(
  character = list(
    list(1.5, "a double vector"), list(1:3, "an integer vector"), list(NULL, "NULL"),
    list(NA, "NA"), list(factor("a"), "a factor"), list(list("a"), "a list"),
    list(as.raw(1), "a raw vector")
  ),
  string = list(
    list(1, "a double vector"), list(c("a", "b"), "a character vector of length 2"),
    list(NA_character_, "NA"), list(character(), "an empty character vector"),
    list(NULL, "NULL"), list(factor("a"), "a factor")
  ),
  flag = list(
    list(NA, "NA"), list("yes", "\"yes\""), list(c(TRUE, FALSE), "a logical vector of length 2"),
    list(1, "a double vector"), list(NULL, "NULL")
  ),
  choice = list(
    list("inline", "\"inline\""), list("", "\"\""), list(NA_character_, "NA"), list(NA, "NA"),
    list(c("bare", "text"), "a character vector of length 2"), list(1L, "an integer vector"),
    list(NULL, "NULL")
  )
)
# Text arguments also take factors and an all-NA logical vector (a missing
# column), as string functions do.
wrong_values$text <- Filter(function(w) !is.factor(w[[1]]) && !identical(w[[1]], NA), wrong_values$character)
wrong_values$nonempty <- c(wrong_values$character, list(list(character(), "an empty character vector")))
# A `file` of NULL means "no file", so it is no wrong value there.
wrong_values$path <- Filter(function(w) !is.null(w[[1]]), wrong_values$string)
wrong_values$dir <- wrong_values$path
# latex_inline() takes NULL as empty text.
wrong_values$inline <- Filter(function(w) !is.null(w[[1]]), wrong_values$text)
wrong_values$codes <- list(
  list(NULL, "NULL"), list(factor("a"), "a factor"), list(list(1), "a list"),
  list(TRUE, "a logical vector"), list(as.raw(1), "a raw vector")
)

must_be <- c(
  character = "a character vector",
  text = "a character vector",
  nonempty = "a character vector with at least one element",
  string = "a string",
  path = "a string",
  dir = "a string",
  inline = "a character vector",
  flag = "TRUE or FALSE",
  codes = "a character vector or a numeric vector of code points"
)
choice_kinds <- c("from", "math", "spaces", "fallback", "engine", "ligatures")
# The rule arguments take the choices that the native code lists:
# `one of "keep" or "bare"`.
for (kind in choice_kinds) {
  quoted <- sprintf("\"%s\"", inkmorph:::rule_choices(kind))
  must_be[[kind]] <- paste("one of", paste(quoted[-length(quoted)], collapse = ", "), "or", quoted[length(quoted)])
}

# The reading back of LaTeX has choices of its own.
reverse_choices <- list(reverse_from = c("latex", "bibtex"), reverse_math = c("unicode", "keep"),
                        unknown = c("keep", "drop", "error"), undecoded_unknown = c("keep", "drop"),
                        to = c("latex", "text"))
for (kind in names(reverse_choices)) {
  quoted <- sprintf("\"%s\"", reverse_choices[[kind]])
  must_be[[kind]] <- paste("one of", paste(quoted[-length(quoted)], collapse = ", "), "or", quoted[length(quoted)])
}

# Every exported function: good arguments for a call that gets as far as
# the checks, and the kind of each argument.
argument_table <- function(input, output) {
  predicates <- lapply(stats::setNames(predicate_names, predicate_names),
                       function(f) list(good = list(x = "a"), kinds = c(x = "character")))
  c(list(
    to_latex = list(good = list(x = "a", from = "text", math = "bare", spaces = "bare", fallback = "keep",
                                engine = "xelatex", ligatures = "tex"),
                    kinds = c(x = "text", from = "from", math = "math", spaces = "spaces",
                              fallback = "fallback", engine = "engine", ligatures = "ligatures")),
    latex_inline = list(good = list(x = "a"), kinds = c(x = "inline")),
    texlive_packages = list(good = list(preamble = "\\usepackage{amsmath}", per_line = FALSE),
                            kinds = c(preamble = "character", per_line = "flag")),
    inkmorph = list(good = list(x = "a"), kinds = c(x = "nonempty")),
    inkmorph_file = list(good = list(input = input, output = output, from = "latex", math = "bare",
                                     spaces = "bare", fallback = "drop", durable = TRUE, engine = "lualatex",
                                     ligatures = "tex", to = "latex", unknown = "keep"),
                         kinds = c(input = "string", output = "string", from = "from", math = "math",
                                   spaces = "spaces", fallback = "fallback", durable = "flag", engine = "engine",
                                   ligatures = "ligatures", to = "to", unknown = "unknown")),
    from_latex = list(good = list(x = "a", from = "bibtex", unknown = "drop", math = "keep"),
                      kinds = c(x = "text", from = "reverse_from", unknown = "unknown", math = "reverse_math")),
    undecoded = list(good = list(x = "a", from = "latex", unknown = "drop", math = "unicode"),
                     kinds = c(x = "character", from = "reverse_from", unknown = "undecoded_unknown",
                               math = "reverse_math")),
    unmapped = list(good = list(x = "a", from = "table"), kinds = c(x = "character", from = "from")),
    unmapped = list(good = list(file = input, from = "latex"), kinds = c(file = "path", from = "from")),
    latex_requirements = list(good = list(x = "a", from = "text", details = FALSE, inline = FALSE,
                                          typed = FALSE, engine = "pdflatex"),
                              kinds = c(x = "character", from = "from", details = "flag", inline = "flag",
                                        typed = "flag", engine = "engine")),
    latex_rendering = list(good = list(x = 0x41, from = "latex", math = "dollar"),
                           kinds = c(x = "codes", from = "from", math = "math")),
    latex_requirements = list(good = list(file = input), kinds = c(file = "path")),
    latex_table = list(good = list(), kinds = character()),
    inkmorph_threads = list(good = list(verbose = FALSE), kinds = c(verbose = "flag")),
    latex_support_path = list(good = list(), kinds = character()),
    latex_support_files = list(good = list(dir = NULL, overwrite = TRUE), kinds = c(overwrite = "flag")),
    latex_support_files = list(good = list(dir = tempfile("support")), kinds = c(dir = "dir")),
    inkmorph_knitr_setup = list(good = list(copy = FALSE), kinds = c(copy = "flag"))
  ), predicates)
}

test_that("every argument of every exported function is checked with the one wording", {
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  writeLines("<", input)
  output <- file.path(dir, "out.tex")
  table <- argument_table(input, output)

  # The table covers every exported function and every one of its arguments.
  exported <- getNamespaceExports("inkmorph")
  expect_setequal(unique(names(table)), exported)
  for (name in exported) {
    covered <- unlist(lapply(table[names(table) == name], function(entry) names(entry$kinds)))
    # `...` passes arguments on to another function, which checks them.
    formal <- setdiff(as.character(names(formals(getExportedValue("inkmorph", name)))), "...")
    expect_setequal(as.character(covered), formal)
  }

  for (i in seq_along(table)) {
    name <- names(table)[i]
    f <- getExportedValue("inkmorph", name)
    entry <- table[[i]]
    expect_no_error(do.call(f, entry$good))
    unlink(output)
    for (argument in names(entry$kinds)) {
      kind <- entry$kinds[[argument]]
      for (wrong in wrong_values[[if (kind %in% c(choice_kinds, names(reverse_choices))) "choice" else kind]]) {
        args <- entry$good
        args[argument] <- list(wrong[[1]])
        label <- sprintf("%s(%s = %s)", name, argument, deparse(wrong[[1]]))
        cnd <- tryCatch(do.call(f, args), error = identity)
        expect_identical(class(cnd), c("inkmorph_error_argument", "inkmorph_error", "error", "condition"),
                         label = label)
        expect_identical(conditionMessage(cnd),
                         sprintf("`%s` must be %s, not %s", argument, must_be[[kind]], wrong[[2]]),
                         label = label)
        expect_identical(cnd$argument, argument, label = label)
      }
    }
  }
  expect_identical(dir_listing(dir), "in.txt")
})

test_that("`x` and `file` exclude each other", {
  path <- local_bytes_file("\u00e9")
  calls <- list(
    unmapped_both = function() unmapped("a", file = path),
    unmapped_neither = function() unmapped(),
    requirements_both = function() latex_requirements("a", file = path),
    requirements_both_empty = function() latex_requirements(character(), file = path)
  )
  for (name in names(calls)) {
    cnd <- tryCatch(calls[[name]](), error = identity)
    expect_s3_class(cnd, "inkmorph_error_argument")
    expect_identical(cnd$argument, c("x", "file"), label = name)
    expect_match(conditionMessage(cnd), "`x` and `file`", fixed = TRUE, label = name)
  }
  # Neither is fine where a text is optional: the lines every text needs.
  expect_identical(latex_requirements(), latex_requirements(character()))
})

test_that("every function lists the rule choices of the native code, the default first", {
  ns <- asNamespace("inkmorph")
  seen <- character()
  # from_latex() and undecoded() read LaTeX back, with choices of their own.
  for (name in setdiff(getNamespaceExports("inkmorph"), c("from_latex", "undecoded"))) {
    f <- get(name, envir = ns)
    if (!is.function(f)) next
    defaults <- formals(f)[intersect(names(formals(f)), choice_kinds)]
    for (argument in names(defaults)) {
      expect_identical(eval(defaults[[argument]]), ns$rule_choices(argument), label = paste(name, argument))
      seen <- union(seen, argument)
    }
  }
  expect_setequal(seen, choice_kinds)
})

test_that("choices match as match.arg() matches them", {
  local_utf8_ctype()
  text <- "a|b \u03bd x\u2264 \u4e2d \\"
  expect_identical(to_latex(text), to_latex(text, from = "text", math = "ensuremath", spaces = "keep",
                                            fallback = "placeholder"))
  expect_identical(to_latex(text, math = "b"), to_latex(text, math = "bare"))
  expect_identical(to_latex(text, math = "d", spaces = "b", from = "l", fallback = "dr"),
                   to_latex(text, math = "dollar", spaces = "bare", from = "latex", fallback = "drop"))
  expect_false(identical(to_latex(text, math = "b"), to_latex(text)))
  expect_identical(convert_via_file(text, math = "dol", spaces = "ba", from = "la", fallback = "k"),
                   utf8_bytes(to_latex(text, math = "dollar", spaces = "bare", from = "latex", fallback = "keep")))
  expect_identical(convert_via_file(text), utf8_bytes(to_latex(text)))
  # Case counts; an abbreviation of two choices and the empty string match none.
  expect_error(to_latex(text, math = "Bare"), class = "inkmorph_error_argument")
  expect_error(to_latex(text, fallback = "x"), class = "inkmorph_error_argument")
  ns <- asNamespace("inkmorph")
  expect_identical(ns$check_choice("ens", c("ensure", "ensx", "ens"), "m"), 3L)
  expect_identical(ns$check_choice(c("one", "two"), c("one", "two"), "m"), 1L)
  expect_error(ns$check_choice("en", c("ensure", "ensx"), "m"), "`m = \"en\"` is ambiguous: it begins \"ensure\" and \"ensx\"",
               fixed = TRUE, class = "inkmorph_error_argument")
  expect_error(ns$check_choice("z", c("ensure", "ensx"), "m"), "`m` must be one of \"ensure\" or \"ensx\", not \"z\"",
               fixed = TRUE, class = "inkmorph_error_argument")
})

test_that("the entry points check what they are handed when R is bypassed", {
  dir <- local_dir()
  input <- file.path(dir, "in.txt")
  writeLines("<", input)
  output <- file.path(dir, "out.tex")
  not_character <- list(1L, 1.5, NULL, list("a"), factor("a"))
  not_string <- c(not_character, list(character(), NA_character_))
  # The choices arrive as their index, or NA for a default; anything else
  # is a broken promise of the R functions, not a user's mistake.
  not_code <- function(argument) {
    list("bare", 0L, length(inkmorph:::rule_choices(argument)) + 1L, -1L, 1, c(1L, 1L), NA)
  }
  settings <- sapply(c("from", "math", "spaces", "fallback", "engine", "ligatures"), not_code, simplify = FALSE)
  entries <- list(
    InkmorphFile = list(args = list(input = input, output = output),
                        bad = list(input = not_string, output = not_string)),
    InkmorphFileStyled = list(args = list(input = input, output = output, from = 3L, math = 3L, spaces = 2L,
                                          fallback = 4L, engine = 2L, ligatures = 2L, durable = TRUE,
                                          threads = NA_integer_),
                              bad = c(list(input = not_string, output = not_string), settings,
                                      list(durable = list(NA, 1L, "yes", c(TRUE, FALSE)),
                                           threads = list(-1L, 1, c(1L, 2L), "2")))),
    ToLatex = list(args = list(x = "a", from = 1L, math = 1L, spaces = 2L, fallback = 2L, engine = 3L,
                               ligatures = 2L, threads = NA_integer_),
                   bad = c(list(x = not_character), settings, list(threads = list(-1L, 1, c(1L, 2L), "2")))),
    Unmapped = list(args = list(x = "a", from = 2L), bad = list(x = not_character, from = settings$from)),
    UnmappedFile = list(args = list(file = input, from = 1L),
                        bad = list(file = not_string, from = settings$from)),
    LatexRendering = list(args = list(codes = 0x41L, from = 1L, math = 2L),
                          bad = list(codes = list(65, "A", NULL), from = settings$from, math = settings$math)),
    Inkmorph = list(args = list(x = "a"), bad = list(x = c(not_character, list(character()))))
  )
  for (predicate in predicate_names) {
    entries[[predicate]] <- list(args = list(x = "a"), bad = list(x = not_character))
  }
  for (entry in names(entries)) {
    good <- entries[[entry]]$args
    expect_no_error(do.call(.Call, c(list(entry, PACKAGE = "inkmorph"), good)))
    for (argument in names(entries[[entry]]$bad)) {
      class <- if (argument %in% names(settings)) "inkmorph_error_internal" else "inkmorph_error_argument"
      for (wrong in entries[[entry]]$bad[[argument]]) {
        args <- good
        args[argument] <- list(wrong)
        label <- paste(entry, argument, deparse(wrong))
        cnd <- expect_error(do.call(.Call, c(list(entry, PACKAGE = "inkmorph"), args)),
                            paste0("`", argument, "`"), fixed = TRUE, class = class, label = label)
        # An argument error names its argument in the field, as R code's do.
        if (class == "inkmorph_error_argument") expect_identical(cnd$argument, argument, label = label)
      }
    }
  }
  unlink(output)
  expect_identical(dir_listing(dir), "in.txt")
})
