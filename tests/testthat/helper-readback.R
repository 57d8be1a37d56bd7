# The read-back check: converted text is typeset with glyph-to-Unicode
# mapping switched on, the PDF's text is extracted again with pdftotext,
# and both sides are compared after the same normalisation. It finds the
# glyph that compiles but prints another character, and the glyph whose
# text a reader cannot copy out of the PDF. tools/readback-check.R runs it
# over the table and prints the counts per block.

skip_without_readback <- function() {
  skip_without_pdflatex()
  testthat::skip_if(!nzchar(Sys.which("pdftotext")), "pdftotext is not available")
  testthat::skip_if_not_installed("utf8")
}

# Both sides the same way: compatibility composition (so a mathematical
# bold A is an A and a spacing accent is a space and its mark), no white
# space and no format characters (pdftotext adds bidirectional embeddings
# around right-to-left text), a mark that comes out before its letter (an
# accent built from parts, drawn first) moved after it, then composed again
# so that the marks of a letter compare whatever their order.
readback_normalise <- function(x) {
  x <- utf8::utf8_normalize(x, map_compat = TRUE)
  x <- gsub("[\\s\\p{Cf}]+", "", x, perl = TRUE)
  x <- gsub("(^|(?<=\\P{M}))(\\p{M}+)(\\P{M})", "\\1\\3\\2", x, perl = TRUE)
  utf8::utf8_normalize(x, map_compat = TRUE)
}

# Whether what came out of the PDF reads as the input: equal after
# normalisation, or equal once the marks of each letter are sorted (two
# marks of one class that the font stacked in the other order).
reads_back <- function(input, extracted) {
  a <- readback_normalise(input)
  b <- readback_normalise(extracted)
  sorted <- function(s) {
    vapply(s, function(t) {
      clusters <- regmatches(t, gregexpr("\\P{M}\\p{M}*|\\p{M}+", t, perl = TRUE))[[1]]
      paste(vapply(clusters, function(cl) {
        ch <- strsplit(cl, "")[[1]]
        paste(c(ch[1], sort(ch[-1])), collapse = "")
      }, ""), collapse = "")
    }, "", USE.NAMES = FALSE)
  }
  a == b | sorted(a) == sorted(b)
}

# The strict comparison, what a reader's copy gives: both sides composed
# (NFC, no compatibility folding), white space of every kind (the Unicode
# spaces too) and format characters (pdftotext's bidirectional embeddings)
# left out, nothing reordered and no mark moved.
readback_strict_normalise <- function(x) {
  gsub("[\\s\\p{Z}\\p{Cf}]+", "", utf8::utf8_normalize(x), perl = TRUE)
}
reads_back_strictly <- function(input, extracted) {
  !is.na(extracted) & readback_strict_normalise(input) == readback_strict_normalise(ifelse(is.na(extracted), "", extracted))
}

# The body line of one row: a tag that pdftotext returns with the row's
# text (in front of it, or after a right-to-left text), so that the output
# splits back into rows, and a word after it, so that pdftotext does not
# take a hyphen that ends the text for a word broken there and join it to
# the next line (a right-to-left text may come out with the word first).
readback_line <- function(i, text) sprintf("\\noindent R%d:\\ %s\\ QQX\\par", i, text)

# Typesets `texts` (converted LaTeX) under `preamble` with glyph-to-Unicode
# mapping and returns pdftotext's text per row, NA for every row when the
# document does not compile.
# `wide`: a page wide enough that a line of running text never breaks (a
# hyphen that ends a line is taken for a broken word and dropped).
readback_document <- function(preamble, texts, dir, spans = TRUE, wide = FALSE) {
  document <- c(
    "\\documentclass{article}",
    if (!spans) "\\PassOptionsToPackage{noactualtext}{inkmorph}",
    preamble,
    if (wide) "\\pdfpagewidth=2000pt \\textwidth=1900pt \\hoffset=-1in \\oddsidemargin=20pt",
    "\\input{glyphtounicode}\\pdfgentounicode=1",
    "\\pagestyle{empty}",
    "\\begin{document}",
    readback_line(seq_along(texts), texts),
    "\\end{document}"
  )
  result <- run_pdflatex_keep(document, dir)
  out <- rep(NA_character_, length(texts))
  if (!result$ok) return(out)
  # A lone row that compiled but whose tag the extraction lost (text set
  # right to left can move it off the start of the line) reads as nothing.
  if (length(texts) == 1L) out[] <- ""
  text <- system2(Sys.which("pdftotext"), shQuote(c("-enc", "UTF-8", "-nopgbrk",
                                                     file.path(dir, "rows.pdf"), "-")),
                  stdout = TRUE)
  Encoding(text) <- "UTF-8"
  text <- gsub("\\p{Cf}", "", text, perl = TRUE)
  # A row may wrap onto more lines: join lines up to the next tag.
  tagged <- grepl("^R[0-9]+:|R[0-9]+:$", text)
  group <- cumsum(tagged)
  joined <- vapply(split(text[group > 0], group[group > 0]), paste, "", collapse = " ")
  at <- as.integer(sub("^.*?R([0-9]+):.*$", "\\1", joined, perl = TRUE))
  out[at] <- gsub("^\\s*QQX|QQX\\s*$", "", trimws(sub("^R[0-9]+: ?| ?R[0-9]+:$", "", trimws(joined))))
  out
}

# run_pdflatex() removes what TeX wrote; the read-back and the documents
# of the support package's tests need the PDF and the log. `runs` passes
# (bookmarks appear on the second); `support`: whether TeX finds
# inkmorph.sty (FALSE for a document that must stand alone).
run_pdflatex_keep <- function(document, dir, runs = 1L, support = TRUE) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  writeLines(document, file.path(dir, "rows.tex"), useBytes = TRUE)
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  env <- c("max_print_line=10000",
           if (support) paste0("TEXINPUTS=", shQuote(paste0(dirname(latex_support_path()), ":"))))
  for (run in seq_len(runs)) {
    status <- suppressWarnings(system2(Sys.which("pdflatex"),
                                       shQuote(c("-interaction=nonstopmode", "-halt-on-error",
                                                 "-no-shell-escape", "rows.tex")),
                                       env = env, stdout = FALSE, stderr = FALSE))
  }
  log <- if (file.exists("rows.log")) readLines("rows.log", warn = FALSE) else character()
  list(ok = identical(as.integer(status), 0L) && file.exists("rows.pdf"),
       pdf = file.path(dir, "rows.pdf"), log = log)
}

# The read-back of every row of `table`: each character converted with
# to_latex(math = "ensuremath", spaces = "keep"), typeset under
# latex_requirements() of that character (rows that share a preamble share
# a document; a document that fails is retried row by row). Returns the
# table's code, char and block with `compiles`, `got` (pdftotext's text)
# and `status`: "reads back", "placeholder" (the boxed code point),
# "other text" or "does not compile".
readback_check <- function(table = latex_table(), batch_size = 40L,
                           cores = max(1L, parallel::detectCores(), na.rm = TRUE), spans = TRUE) {
  limit <- tolower(Sys.getenv("_R_CHECK_LIMIT_CORES_", ""))
  if (nzchar(limit) && limit != "false") cores <- 2L
  dir <- tempfile("inkmorph-readback-")
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  texts <- to_latex(table$char, math = "ensuremath", spaces = "keep")
  preambles <- lapply(table$char, latex_requirements)
  key <- vapply(preambles, paste, "", collapse = "\n")
  jobs <- list()
  for (group in split(seq_len(nrow(table)), factor(key, levels = unique(key)))) {
    jobs <- c(jobs, split(group, ceiling(seq_along(group) / batch_size)))
  }
  work <- function(j) {
    rows <- jobs[[j]]
    got <- readback_document(preambles[[rows[1]]], texts[rows], file.path(dir, j), spans)
    # A document that fails, or a row whose tag pdftotext ran into the line
    # before: those rows again, each alone.
    if (length(rows) > 1L) {
      for (k in which(is.na(got))) {
        got[k] <- readback_document(preambles[[rows[k]]], texts[rows[k]], file.path(dir, j, k), spans)
      }
    }
    got
  }
  results <- if (cores > 1L && .Platform$OS.type == "unix") {
    parallel::mclapply(seq_along(jobs), work, mc.cores = cores)
  } else {
    lapply(seq_along(jobs), work)
  }
  got <- rep(NA_character_, nrow(table))
  for (j in seq_along(jobs)) got[jobs[[j]]] <- results[[j]]
  placeholder <- !is.na(got) & grepl("^U\\+[0-9A-F]{4,6}$", trimws(got))
  ok <- !is.na(got) & reads_back(table$char, ifelse(is.na(got), "", got))
  status <- ifelse(is.na(got), "does not compile",
                   ifelse(ok, "reads back", ifelse(placeholder, "placeholder", "other text")))
  data.frame(code = table$code, char = table$char, block = table$block,
             latex = texts, got = got, status = status,
             strict = reads_back_strictly(table$char, got), stringsAsFactors = FALSE)
}

# Counts per block, in the table's order of blocks.
readback_summary <- function(result) {
  blocks <- unique(result$block)
  counts <- table(factor(result$block, levels = blocks),
                  factor(result$status, levels = c("reads back", "other text", "placeholder",
                                                    "does not compile")))
  out <- as.data.frame.matrix(counts)
  out <- cbind(block = rownames(out), compile = rowSums(counts[, 1:3, drop = FALSE]), out,
               stringsAsFactors = FALSE)
  rownames(out) <- NULL
  out
}

# The rows that compile and print a text that does not read back, with the
# text read and the reason. Tab-separated, no quoting.
readback_reason <- function(got) {
  ifelse(!nzchar(readback_normalise(got)), "the glyph has no Unicode name in the font",
         "the font prints another character")
}
write_readback_exceptions <- function(result, path) {
  other <- result[!is.na(result$got) & !result$strict, ]
  out <- data.frame(code = sprintf("U+%04X", other$code), latex = other$latex, got = other$got,
                    reason = readback_reason(other$got), stringsAsFactors = FALSE)
  utils::write.table(out, path, sep = "\t", quote = FALSE, row.names = FALSE,
                     fileEncoding = "UTF-8")
}
read_readback_exceptions <- function(path) {
  out <- utils::read.delim(path, quote = "", comment.char = "", colClasses = "character",
                           strip.white = FALSE, na.strings = character(), encoding = "UTF-8")
  out$code <- strtoi(sub("^U\\+", "", out$code), 16L)
  out
}

# The strict read-back of lines of running text: each converted with the
# defaults and typeset under latex_requirements() of all of them, a batch
# of lines to a document on a page too wide to break them (a batch that
# fails, and a line whose text the extraction lost, again alone). Returns
# per line what pdftotext gave (NA: it does not typeset), whether it reads
# back exactly, and the cause when not: "placeholder" (it prints a boxed
# code point, which copies as its character), "order" (the same
# characters in another order), "other text".
readback_lines <- function(lines, dir, batch_size = 100L,
                           cores = max(1L, parallel::detectCores(), na.rm = TRUE)) {
  texts <- to_latex(lines)
  preamble <- latex_requirements(lines)
  jobs <- split(seq_along(lines), ceiling(seq_along(lines) / batch_size))
  work <- function(j) {
    rows <- jobs[[j]]
    got <- readback_document(preamble, texts[rows], file.path(dir, j), wide = TRUE)
    if (length(rows) > 1L) {
      for (k in which(is.na(got))) {
        got[k] <- readback_document(preamble, texts[rows[k]], file.path(dir, j, k), wide = TRUE)
      }
    }
    got
  }
  results <- if (cores > 1L && .Platform$OS.type == "unix") {
    parallel::mclapply(seq_along(jobs), work, mc.cores = cores)
  } else {
    lapply(seq_along(jobs), work)
  }
  got <- unlist(results, use.names = FALSE)
  strict <- reads_back_strictly(lines, got)
  sorted <- function(x) {
    vapply(strsplit(readback_strict_normalise(x), ""), function(ch) paste(sort(ch), collapse = ""), "")
  }
  cause <- ifelse(strict, "", ifelse(is.na(got), "does not typeset",
                  ifelse(grepl("\\\\inkmorphunmapped\\{", texts), "placeholder",
                         ifelse(sorted(lines) == sorted(ifelse(is.na(got), "", got)), "order", "other text"))))
  data.frame(line = lines, latex = texts, got = got, strict = strict, cause = cause,
             stringsAsFactors = FALSE)
}
