#' Classify the first character of each string
#'
#' Each of these thirteen functions tells, for every element of `x`,
#' whether the first character of the element belongs to a character class.
#' Only that first character is looked at; the rest of the element is
#' ignored.
#'
#' | Function | TRUE for a first character that is | In the C locale |
#' |---|---|---|
#' | `is_alnum()` | a letter or digit | `0-9`, `A-Z`, `a-z` |
#' | `is_alpha()` | a letter | `A-Z`, `a-z` |
#' | `is_ascii()` | ASCII (code 0 to 127), in every locale | codes 0 to 127 |
#' | `is_blank()` | a blank; horizontal tab in every locale | tab, space |
#' | `is_cntrl()` | a control character | codes 0 to 31, 127 |
#' | `is_digit()` | one of the ASCII digits `0-9`, in every locale | `0-9` |
#' | `is_graph()` | printable and not a space | codes 33 to 126 |
#' | `is_lower()` | a lower-case letter | `a-z` |
#' | `is_print()` | printable, space included | codes 32 to 126 |
#' | `is_punct()` | punctuation | the ASCII punctuation marks |
#' | `is_space()` | white space | tab, newline, vertical tab, form feed, carriage return, space |
#' | `is_upper()` | an upper-case letter | `A-Z` |
#' | `is_xdigit()` | a hexadecimal digit | `0-9`, `A-F`, `a-f` |
#'
#' All but `is_ascii()` and `is_digit()` follow the character-type locale
#' (`LC_CTYPE`) in force when they run, as the C library's wide-character
#' classification (`iswalpha()` and so on) answers for it. In the C locale
#' every character beyond ASCII is in none of these classes; in a UTF-8
#' locale a character is classified as itself, so `"\u00e9"` is a lower-case
#' letter and `"\u03a9"` an upper-case one. `is_digit()` accepts the ten ASCII
#' digits only, never another script's digits such as `"\u0665"`.
#'
#' Before it is classified, each element is translated to the native
#' encoding of the session, so in a locale that cannot represent a
#' character it is classified by the first character of R's replacement
#' text (such as `"<U+00E9>"`, which starts with `"<"`). A first character
#' that cannot be decoded at all is classified as U+FFFD (the replacement
#' character).
#'
#' @section Missing values:
#' `NA` is not propagated. A missing element is classified by its text, the
#' two letters `"NA"`, and so as the letter `"N"`: `is_alpha(NA_character_)` and
#' `is_upper(NA_character_)` are `TRUE`. Test with [is.na()] first where that matters.
#'
#' @param x A character vector. Names and other attributes are not kept.
#' @return A logical vector as long as `x`, with no `NA`: `TRUE` where the
#'   first character of the element is in the class, `FALSE` otherwise,
#'   also for an empty string (which has code 0, so `is_ascii("")` and
#'   `is_cntrl("")` are `TRUE`).
#' @name char_classes
#' @eval char_class_doc_tags()
#' @evalNamespace sprintf("export(is_%s)", char_class_names)
#' @examples
#' x <- c("Apple", "apple", "42", " tab", "\t", "", NA, "\u00e9t\u00e9", "\u03a9")
#' data.frame(
#'   x = x,
#'   alpha = is_alpha(x),
#'   upper = is_upper(x),
#'   digit = is_digit(x),
#'   blank = is_blank(x),
#'   ascii = is_ascii(x)
#' )
#'
#' # Only the first character counts
#' is_digit("1st")
#' is_alpha("1st")
NULL

# The classes, as in the native list (src/core/classify/char_classes.h):
# each is_<name>() below is made from this list, and the tests and the
# benchmark take it from here.
char_class_names <- c("alnum", "alpha", "ascii", "blank", "cntrl", "digit", "graph",
                      "lower", "print", "punct", "space", "upper", "xdigit")

# The predicate of one class: the same body for every class, calling the
# native entry point C_is_<name> (registered under the name is_<name>).
make_predicate <- function(name) {
  predicate <- function(x) NULL
  body(predicate) <- call("{", quote(check_character(x, "x")),
                          call(".Call", as.name(paste0("C_is_", name)), quote(x)))
  environment(predicate) <- topenv()
  predicate
}

for (name in char_class_names) assign(paste0("is_", name), make_predicate(name))
rm(name)

# The aliases and usage lines of ?char_classes, one per predicate, for
# roxygen.
char_class_doc_tags <- function() {
  predicates <- paste0("is_", char_class_names)
  c(paste("@aliases", paste(predicates, collapse = " ")),
    paste0("@usage\n", paste0(predicates, "(x)", collapse = "\n\n")))
}
