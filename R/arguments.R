# The argument checks of the exported functions. Every failure is an error
# of class "inkmorph_error_argument" whose `argument` field names the
# argument, worded one way throughout:
#
#   `x` must be a character vector, not a double vector
#
# Each checker returns its argument (check_choice() and rule_index() the
# index of the choice), so a call reads `from <- rule_index(from, "from")`.

# The choices of the rule arguments (from, math, spaces, fallback), as the
# native code lists them, the default first: list(from = c("text", ...),
# ...). Asked once, when first needed.
rule_choice_table <- new.env(parent = emptyenv())
rule_choices <- function(argument) {
  if (is.null(rule_choice_table$choices)) rule_choice_table$choices <- .Call(C_ConversionChoices)
  rule_choice_table$choices[[argument]]
}

abort_argument <- function(arg, must, x, scalar = FALSE) {
  abort_inkmorph(sprintf("`%s` must be %s, not %s", arg, must, describe_value(x, scalar)),
                 "inkmorph_error_argument", argument = arg)
}

# What a wrong argument is, for the end of the message: "a double vector",
# "NA", "\"foo\"", "NULL"; with `scalar` (where one value is wanted) also
# the length of a longer vector: "a character vector of length 2".
describe_value <- function(x, scalar = FALSE) {
  if (is.null(x)) return("NULL")
  if (is.factor(x)) return("a factor")
  if (is.data.frame(x)) return("a data frame")
  if (is.function(x)) return("a function")
  if (is.environment(x)) return("an environment")
  if (is.list(x)) return("a list")
  if (is.atomic(x)) {
    type <- switch(typeof(x), double = "double", integer = "integer", logical = "logical",
                   character = "character", complex = "complex", raw = "raw", typeof(x))
    n <- length(x)
    if (n == 0L) return(sprintf("an empty %s vector", type))
    if (n == 1L && (is.character(x) || is.logical(x)) && is.na(x)) return("NA")
    if (n == 1L && is.character(x)) return(encodeString(x, quote = "\""))
    article <- if (type == "integer") "an" else "a"
    if (n == 1L || !scalar) return(sprintf("%s %s vector", article, type))
    return(sprintf("%s %s vector of length %d", article, type, n))
  }
  sprintf("an object of type %s", typeof(x))
}

# A character vector of any length; `nonempty = TRUE` asks for at least
# one element.
check_character <- function(x, arg, nonempty = FALSE) {
  if (!is.character(x)) {
    abort_argument(arg, if (nonempty) "a character vector with at least one element" else
      "a character vector", x)
  }
  if (nonempty && length(x) == 0L) {
    abort_argument(arg, "a character vector with at least one element", x)
  }
  invisible(x)
}

# One string, not NA.
check_string <- function(x, arg) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) abort_argument(arg, "a string", x, scalar = TRUE)
  invisible(x)
}

# TRUE or FALSE.
check_flag <- function(x, arg) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) abort_argument(arg, "TRUE or FALSE", x, scalar = TRUE)
  invisible(x)
}

# How many worker threads convert a large file or string: the setting (the
# option "inkmorph.threads", else the environment variable
# INKMORPH_THREADS), or NA when neither is set, for the native default.
# The native code reads the setting, for every function alike.
conversion_threads <- function() {
  .Call(C_ThreadSetting)
}

# The error for a thread setting that is not a whole number from 0 to 1024,
# raised by the native reader of the setting. `source` is "option" or
# "environment"; `value` what the option or the variable holds.
abort_thread_setting <- function(source, value) {
  name <- if (source == "option") "inkmorph.threads" else "INKMORPH_THREADS"
  where <- if (source == "option") "the option" else "the environment variable"
  shown <- if (is.numeric(value) && length(value) == 1L && !is.na(value)) {
    format(value)
  } else {
    describe_value(value, scalar = TRUE)
  }
  abort_inkmorph(sprintf("%s `%s` must be a whole number from 0 to 1024, not %s", where, name, shown),
                 "inkmorph_error_argument", argument = name)
}

# One of `choices`, as match.arg() takes it: the whole vector of choices
# (a default left alone) means the first, and an unambiguous abbreviation
# (math = "ens") means the choice it begins. Returns the index of the
# choice in `choices`, which is how the native code receives it.
check_choice <- function(x, choices, arg) {
  if (identical(x, choices)) return(1L)
  at <- if (is.character(x) && length(x) == 1L && !is.na(x) && nzchar(x)) {
    pmatch(x, choices, nomatch = 0L)
  } else {
    0L
  }
  if (at == 0L) {
    begun <- if (is.character(x) && length(x) == 1L && !is.na(x) && nzchar(x)) {
      choices[startsWith(choices, x)]
    }
    if (length(begun) > 1L) {
      abort_inkmorph(sprintf("`%s = %s` is ambiguous: it begins %s", arg, encodeString(x, quote = "\""),
                             quoted_list(begun, "and")),
                     "inkmorph_error_argument", argument = arg,
                     .hints = c(i = sprintf("Write more of the name: one of %s.", quoted_list(choices))))
    }
    abort_argument(arg, paste("one of", quoted_list(choices)), x, scalar = TRUE)
  }
  at
}

# The native code of a rule argument: the index of the choice among the
# argument's choices, or NA when the argument is left at its default (its
# whole vector of choices), which the native code takes as the default of
# the chosen `from`: the first choice, or under `from = "table"` the
# table's own rule (bare, bare, keep), so that the bytes are those of the
# table. A setting given explicitly still applies there.
rule_code <- function(x, argument) {
  if (identical(x, rule_choices(argument))) return(NA_integer_)
  rule_index(x, argument)
}

# The index of a rule argument's choice, its first for the default.
rule_index <- function(x, argument) check_choice(x, rule_choices(argument), argument)

# The codes of a conversion's rules.
conversion_codes <- function(from, math, spaces, fallback, engine = rule_choices("engine"),
                             ligatures = rule_choices("ligatures")) {
  from <- rule_index(from, "from")
  list(from = from, math = rule_code(math, "math"), spaces = rule_code(spaces, "spaces"),
       fallback = rule_code(fallback, "fallback"), engine = engine_index(engine, from),
       ligatures = rule_code(ligatures, "ligatures"))
}

# The index of the engine: the one given; left at its default, the option
# `inkmorph.engine`, else while knitr knits the engine of the output
# format, else pdfLaTeX. The table's own rule (`from = "table"`) writes
# pdfLaTeX's commands byte for byte, so it takes no Unicode engine.
engine_index <- function(engine, from) {
  choices <- rule_choices("engine")
  if (identical(engine, choices)) {
    option <- getOption("inkmorph.engine")
    index <- if (!is.null(option)) check_choice(option, choices, "inkmorph.engine") else knitr_engine_index()
  } else {
    index <- check_choice(engine, choices, "engine")
  }
  if (index != 1L && rule_choices("from")[from] == "table") {
    abort_inkmorph(sprintf("`from = \"table\"` writes the table's pdfLaTeX commands and takes no `engine = \"%s\"`",
                           choices[index]), "inkmorph_error_argument", argument = "engine")
  }
  index
}

# "\"bare\", \"ensuremath\" or \"dollar\"".
quoted_list <- function(x, last = "or") {
  x <- encodeString(x, quote = "\"")
  if (length(x) < 2L) return(x)
  paste(paste(x[-length(x)], collapse = ", "), last, x[length(x)])
}

# `x` and `file` are two ways of giving the text: at most one of them, or
# exactly one when `required`.
check_text_source <- function(x_given, file, required) {
  file_given <- !is.null(file)
  if (x_given && file_given) {
    abort_inkmorph("`x` and `file` cannot both be given; give one of them",
                   "inkmorph_error_argument", argument = c("x", "file"))
  }
  if (required && !x_given && !file_given) {
    abort_inkmorph("give one of `x` and `file`", "inkmorph_error_argument",
                   argument = c("x", "file"))
  }
  invisible(file_given)
}
