# Times the thirteen predicates against the ways R users classify the first
# character today, on one million strings of mixed scripts.
#
# Run by hand from the package root, after installing the package:
#   Rscript bench/classify.R [library]
# `library` is an optional library path that holds the installed package.
# Prints nanoseconds per element, the fastest and the median of the runs,
# and the ratios of the fastest runs (the least disturbed by other load).

args <- commandArgs(trailingOnly = TRUE)
if (length(args) >= 1) .libPaths(c(args[[1]], .libPaths()))
library(inkmorph)
stopifnot(requireNamespace("stringi", quietly = TRUE))

if (!l10n_info()[["UTF-8"]]) stop("run this in a UTF-8 locale")

# Words that start in many scripts, plus digits, punctuation and blanks.
words <- c(
  "apple", "Zebra", "caf\u00e9", "\u00e9t\u00e9", "\u00dcbung", "\u0141\u00f3d\u017a",
  "\u03b1\u03b2\u03b3", "\u03a9mega", "\u041c\u043e\u0441\u043a\u0432\u0430",
  "\u0436\u0438\u0437\u043d\u044c", "\u05e9\u05dc\u05d5\u05dd", "\u0633\u0644\u0627\u0645",
  "\u0665\u0660", "\u0928\u092e\u0938\u094d\u0924\u0947", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
  "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8", "\u6f22\u5b57", "\u3072\u3089\u304c\u306a",
  "\ud55c\uae00", "\U0001f600 smile", "\U0001d400bold", "42 things", "7", "(paren",
  "\u00bfqu\u00e9?", " space", "\ttab", "", "x", "\u2192 arrow"
)
set.seed(1)
n <- 1e6
x <- paste0(sample(words, n, replace = TRUE), seq_len(n) %% 1000)
x[sample(n, n / 50)] <- ""

# Nanoseconds per element over `reps` runs of `inner` calls each, so that
# one run lasts well beyond the resolution of the clock.
time_ns <- function(f, reps, inner) {
  gc()
  f()  # warm up
  runs <- vapply(seq_len(reps), function(i) {
    system.time(for (k in seq_len(inner)) f())[["elapsed"]] / inner
  }, numeric(1))
  c(min = min(runs), median = median(runs)) / n * 1e9
}

candidates <- c(
  list(
    'grepl("^[[:alpha:]]", x)' = function() grepl("^[[:alpha:]]", x),
    'grepl("^\\p{L}", x, perl = TRUE)' = function() grepl("^\\p{L}", x, perl = TRUE),
    'stri_detect_regex(x, "^\\p{L}")' = function() stringi::stri_detect_regex(x, "^\\p{L}"),
    'stri_startswith_charclass(x, "\\p{L}")' =
      function() stringi::stri_startswith_charclass(x, "\\p{L}")
  ),
  sapply(
    paste0("is_", c("alnum", "alpha", "ascii", "blank", "cntrl", "digit", "graph",
                    "lower", "print", "punct", "space", "upper", "xdigit")),
    function(name) {
      f <- getExportedValue("inkmorph", name)
      function() f(x)
    },
    simplify = FALSE
  )
)

ours <- startsWith(names(candidates), "is_")
timings <- mapply(time_ns, candidates, reps = 9, inner = ifelse(ours, 20, 2))
ns <- timings["min", ]
fastest_peer <- ns[[4]]  # stri_startswith_charclass()
grepl_ns <- ns[[1]]
report <- data.frame(
  call = names(ns),
  ns_min = round(ns, 1),
  ns_median = round(timings["median", ], 1),
  vs_startswith = round(fastest_peer / ns, 1),
  vs_grepl = round(grepl_ns / ns, 1),
  row.names = NULL
)
cat(sprintf("%d strings, %s, R %s, stringi %s\n", n, Sys.getlocale("LC_CTYPE"),
            getRversion(), packageVersion("stringi")))
cat("ns per element; vs_*: how many times faster than that peer (fastest runs)\n\n")
print(report, right = FALSE, row.names = FALSE)

# Agreement with stringi on the letters of the vector, as a sanity check of
# what was timed (both follow Unicode in a UTF-8 locale; glibc and ICU may
# differ on a few characters).
agree <- mean(is_alpha(x) == stringi::stri_startswith_charclass(x, "\\p{L}"))
cat(sprintf("\nis_alpha agrees with stri_startswith_charclass on %.2f%% of elements\n",
            100 * agree))
