# Nanoseconds per element of the thirteen predicates, in several locales,
# against stringi::stri_startswith_charclass(x, "\\p{L}") timed in the same
# run on the same vector.
#
# Usage (any directory):
#   Rscript bench/classify.R [--lib=DIR] [--locales=C,C.UTF-8,en_US.ISO-8859-1]
#                            [--sizes=1e6,1e7] [--kinds=short,lines]
#                            [--predicates=is_alpha,is_ascii,...] [--max-call=3]
# Each locale runs in its own R process started with LC_ALL set to it (the
# Latin-1 locale is generated with localedef when the system lacks it) and
# R_VSIZE=4G, so that a collection of the ten million strings seldom lands
# inside a timed call.
# Vectors: "short" are words that start in many scripts, digits,
# punctuation and blanks with a number appended; "lines" are lines of about
# 90 bytes made of such words. Every element is a distinct string (so no
# cache keyed on the string itself answers for a repeat); both kinds are
# UTF-8-marked where not ASCII. A call is timed as the median of three runs
# after a warm-up (the warm-up alone when it takes over a second). When a timed run on the
# first 5e4 elements shows that the call on the whole vector would take
# longer than --max-call seconds, that run's figure is shown instead, marked
# "*", so that a slow case costs seconds, not minutes.

args <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default) {
  hit <- grep(paste0("^--", name, "="), args, value = TRUE)
  if (length(hit)) sub(paste0("^--", name, "="), "", hit[[1]]) else default
}
split <- function(s) strsplit(s, ",", fixed = TRUE)[[1]]
size_label <- function(n) sub("e\\+0*", "e", sprintf("%.0e", n))
lib <- opt("lib", Sys.getenv("R_LIBS"))
if (nzchar(lib)) .libPaths(c(split(lib), .libPaths()))
all_predicates <- paste0("is_", inkmorph:::char_class_names)
predicates <- split(opt("predicates", paste(all_predicates, collapse = ",")))
sizes <- as.numeric(split(opt("sizes", "1e6,1e7")))
kinds <- split(opt("kinds", "short,lines"))
max_call <- as.numeric(opt("max-call", "3"))
stringi_call <- 'stri_startswith_charclass(x, "\\p{L}")'

words <- c(
  "apple", "Zebra", "caf\u00e9", "\u00e9t\u00e9", "\u00dcbung", "\u0141\u00f3d\u017a",
  "\u03b1\u03b2\u03b3", "\u03a9mega", "\u041c\u043e\u0441\u043a\u0432\u0430",
  "\u0436\u0438\u0437\u043d\u044c", "\u05e9\u05dc\u05d5\u05dd", "\u0633\u0644\u0627\u0645",
  "\u0665\u0660", "\u0928\u092e\u0938\u094d\u0924\u0947", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
  "\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8", "\u6f22\u5b57", "\u3072\u3089\u304c\u306a",
  "\ud55c\uae00", "\U0001f600 smile", "\U0001d400bold", "42 things", "7", "(paren",
  "\u00bfqu\u00e9?", " space", "\ttab", "x", "\u2192 arrow", "Fin"
)

# Distinct strings of the kind asked for.
make_vector <- function(kind, n) {
  set.seed(1)
  if (kind == "short") return(stringi::stri_c(sample(words, n, replace = TRUE), seq_len(n)))
  # Tails of about 80 bytes: words joined by spaces, cut at a word.
  tails <- vapply(seq_len(1000), function(i) {
    w <- sample(words, 40, replace = TRUE)
    keep <- cumsum(nchar(w, type = "bytes") + 1L) <= 80
    paste(w[keep], collapse = " ")
  }, "")
  stringi::stri_c(sample(words, n, replace = TRUE), sample(tails, n, replace = TRUE), seq_len(n), sep = " ")
}

# Median seconds of a call over up to three runs, after one warm-up run
# (which is the only run when it takes over a second).
time_call <- function(f) {
  t0 <- Sys.time(); f(); first <- as.numeric(Sys.time() - t0, units = "secs")
  reps <- if (first > 1) 0 else 3
  if (reps == 0) return(first)
  median(vapply(seq_len(reps), function(i) {
    t0 <- Sys.time(); f(); as.numeric(Sys.time() - t0, units = "secs")
  }, numeric(1)))
}

vector_file <- function(dir, kind, n) file.path(dir, sprintf("%s-%s.rds", kind, size_label(n)))

child <- function() {
  suppressPackageStartupMessages(library(inkmorph))
  stopifnot(requireNamespace("stringi", quietly = TRUE))
  dir <- opt("vectors", "")
  for (kind in kinds) {
    for (n in sizes) {
      x <- readRDS(vector_file(dir, kind, n))
      invisible(gc())
      enc <- table(Encoding(x))
      cat(sprintf("INFO %s %s n=%s mean bytes %.1f, encodings %s\n", Sys.getlocale("LC_CTYPE"), kind, size_label(n),
                  mean(nchar(x, type = "bytes")), paste(names(enc), enc, sep = ":", collapse = " ")))
      calls <- c(setNames(lapply(predicates, function(p) {
        f <- getExportedValue("inkmorph", p)
        function() f(x)
      }), predicates), setNames(list(function() stringi::stri_startswith_charclass(x, "\\p{L}")), stringi_call))
      probe_n <- min(n, 5e4)
      probe <- x[seq_len(probe_n)]
      for (name in names(calls)) {
        full <- TRUE
        if (n > probe_n) {
          f <- calls[[name]]
          environment(f) <- list2env(list(x = probe), parent = environment(f))
          t0 <- Sys.time(); f(); t0 <- Sys.time(); f()
          probe_ns <- as.numeric(Sys.time() - t0, units = "secs") / probe_n * 1e9
          full <- probe_ns * n / 1e9 <= max_call
        }
        ns <- if (full) time_call(calls[[name]]) / n * 1e9 else probe_ns
        cat(sprintf("RESULT\t%s\t%g\t%s\t%.2f\t%s\n", kind, n, name, ns, if (full) "full" else "probe"))
      }
      rm(x)
    }
  }
  # Agreement of is_alpha with stringi's letters on the short words: a check
  # that the two calls answer the same question on the timed data.
  x <- readRDS(vector_file(dir, "short", 1e5))
  cat(sprintf("AGREE\t%.2f\n", 100 * mean(is_alpha(x) == stringi::stri_startswith_charclass(x, "\\p{L}"))))
}

ensure_locale <- function(loc) {
  ok <- suppressWarnings(nzchar(Sys.setlocale("LC_CTYPE", loc)))
  Sys.setlocale("LC_CTYPE", "C.UTF-8")
  if (ok) return(TRUE)
  m <- regmatches(loc, regexec("^([^.]+)\\.(.+)$", loc))[[1]]
  if (length(m) == 3) system2("localedef", c("-i", m[2], "-f", m[3], loc), stdout = FALSE, stderr = FALSE)
  ok <- suppressWarnings(nzchar(Sys.setlocale("LC_CTYPE", loc)))
  Sys.setlocale("LC_CTYPE", "C.UTF-8")
  ok
}

driver <- function() {
  Sys.setlocale("LC_CTYPE", "C.UTF-8")
  locales <- split(opt("locales", "C,C.UTF-8,en_US.ISO-8859-1"))
  me <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[[1]])
  if (!requireNamespace("stringi", quietly = TRUE)) stop("install stringi first (in --lib or R's library)")
  cat(sprintf("R %s, inkmorph %s, stringi %s (ICU %s)\n", getRversion(), packageVersion("inkmorph"),
              packageVersion("stringi"), stringi::stri_info()$ICU.version))
  cat("ns per element (median of runs); \u00d7 stri: how many times faster than", stringi_call,
      "on the same vector\n")
  cols <- expand.grid(n = sizes, kind = kinds, stringsAsFactors = FALSE)[, c("kind", "n")]
  # The vectors are made once, here in a UTF-8 locale (pasting UTF-8 text
  # in a single-byte locale translates every element), kept beside the
  # corpora for later runs and read back unchanged, encoding marks
  # included, by every locale.
  dir <- file.path(Sys.getenv("INKMORPH_BENCH_DIR", "/dev/shm/inkmorph-bench"), "classify")
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  wanted <- rbind(cols, data.frame(kind = "short", n = 1e5))
  for (i in seq_len(nrow(wanted))) {
    f <- vector_file(dir, wanted$kind[i], wanted$n[i])
    if (file.exists(f)) next
    part <- paste0(f, ".part", Sys.getpid())  # renamed when whole: runs side by side share the cache
    saveRDS(make_vector(wanted$kind[i], wanted$n[i]), part, compress = FALSE)
    file.rename(part, f)
  }
  for (loc in locales) {
    if (!ensure_locale(loc)) { cat("\nlocale", loc, "is not available: skipped\n"); next }
    out <- system2("Rscript", c("--vanilla", shQuote(me), "--child", shQuote(args), shQuote(paste0("--vectors=", dir))),
                   stdout = TRUE,
                   env = c(paste0("LC_ALL=", loc), paste0("R_LIBS=", paste(.libPaths(), collapse = ":")),
                           "R_VSIZE=4G"))
    status <- attr(out, "status")
    if (!is.null(status) && status != 0) { cat("\n", loc, ": child failed\n", paste(out, collapse = "\n")); next }
    res <- read.delim(text = grep("^RESULT", out, value = TRUE), header = FALSE,
                      col.names = c("tag", "kind", "n", "call", "ns", "how"), quote = "")
    cat(sprintf("\n%s\n", loc))
    for (line in sub("^INFO [^ ]+ ", "  ", grep("^INFO", out, value = TRUE))) cat(line, "\n")
    cat("\n| call |", paste(sprintf("%s %s ns | \u00d7 stri", cols$kind, size_label(cols$n)), collapse = " | "), "|\n")
    cat("|---|", strrep("---|---|", nrow(cols)), "\n", sep = "")
    for (call in unique(res$call)) {
      cells <- unlist(lapply(seq_len(nrow(cols)), function(i) {
        here <- res[res$kind == cols$kind[i] & res$n == cols$n[i], ]
        mine <- here$ns[here$call == call]
        peer <- here$ns[here$call == stringi_call]
        if (!length(mine)) return(c("-", "-"))
        star <- if (here$how[here$call == call] == "probe") "*" else ""
        c(sprintf("%.1f%s", mine, star), if (length(peer)) sprintf("%.2g", peer / mine) else "-")
      }))
      cat("|", call, "|", paste(cells, collapse = " | "), "|\n")
    }
    if (any(res$how == "probe")) cat("  *: timed on the first 5e4 elements (the whole vector would take over",
                                     max_call, "s a call)\n")
    cat(sprintf("  is_alpha agrees with stringi's \\p{L} on %s %% of 1e5 short words\n",
                sub("^AGREE\t", "", grep("^AGREE", out, value = TRUE))))
  }
}

if ("--child" %in% args) child() else driver()
