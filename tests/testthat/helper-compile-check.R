# The compile check: typesets every table row with pdfLaTeX in the context
# that row_requirements() gives it and reports whether it compiles in text
# mode, in math mode, or not at all, with TeX's reason. Developer tooling,
# not part of the installed package: the tests source it as a helper (in
# an environment that sees the package's internals) and compare a fresh
# run with the recorded fixtures; tools/compile-check.R sources it the same
# way and records the fixtures.

# Lines that every checking document adds after its packages. A text
# command in math mode, which LaTeX only warns about, and a character that
# the font lacks, which TeX only logs, become errors, so that a row counts
# as compiling only where it really renders.
check_preamble_lines <- c(
  "\\makeatletter",
  "\\def\\@inmathwarn#1{\\ifmmode\\@latex@error{Command \\protect#1 invalid in math mode}\\@eha\\fi}",
  "\\makeatother",
  "\\tracinglostchars=3",
  "\\pagestyle{empty}"
)

# One row as one line of the document body. The empty group gives a text
# that takes an argument (a math accent, a radical) something to act on, as
# the character after it does in converted text; the outer group keeps
# whatever the text sets from leaking into the next row.
row_line <- function(text, math) {
  if (math) paste0("{$", text, "{}$}\\par") else paste0("{", text, "{}}\\par")
}

# A whole document: the preamble, then one line per text. The body starts
# on line length(preamble) + 3, which compile_texts() uses to map TeX's
# error line back to a row.
check_document <- function(preamble, texts, math) {
  c(
    "\\documentclass{article}",
    preamble,
    check_preamble_lines,
    "\\begin{document}",
    if (length(texts)) row_line(texts, math) else "\\mbox{}",
    "\\end{document}"
  )
}

# What TeX said first: the first error line ("! ..."), the control
# sequence at the end of the context line after it (the undefined command
# of an "Undefined control sequence"), and the input line number it gives.
parse_tex_log <- function(log) {
  bang <- grep("^!", log)
  if (!length(bang)) {
    return(list(error = NA_character_, command = NA_character_, line = NA_integer_))
  }
  first <- bang[1]
  after <- log[seq.int(first + 1, length.out = min(8, length(log) - first))]
  context <- after[nzchar(trimws(after))][1]
  command <- NA_character_
  if (!is.na(context)) {
    words <- regmatches(context, gregexpr("\\\\([A-Za-z@]+|.)", context))[[1]]
    if (length(words)) command <- words[length(words)]
  }
  at <- grep("^l\\.[0-9]+", log[seq.int(first, length(log))], value = TRUE)[1]
  line <- if (is.na(at)) NA_integer_ else as.integer(sub("^l\\.([0-9]+).*", "\\1", at))
  list(error = trimws(log[first]), command = command, line = line)
}

# Runs pdflatex on a document in a directory of its own, in nonstop mode
# (TeX never waits for input), with the arguments passed as separate,
# quoted words: nothing in a text can reach a shell. Returns whether it
# compiled and what TeX said.
run_pdflatex <- function(document, dir, pdflatex, texinputs = NULL) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  writeLines(document, file.path(dir, "rows.tex"), useBytes = TRUE)
  # TeX writes missfont.log and the like into the working directory.
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  args <- c("-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape",
            "-no-file-line-error", "rows.tex")
  # A long max_print_line keeps TeX from wrapping its error lines.
  # `texinputs`: a folder searched before TeX's own (the trailing colon).
  env <- c("max_print_line=10000",
           if (!is.null(texinputs)) paste0("TEXINPUTS=", shQuote(paste0(texinputs, ":"))))
  status <- suppressWarnings(system2(pdflatex, shQuote(args), env = env,
                                     stdout = FALSE, stderr = FALSE))
  log <- if (file.exists("rows.log")) readLines("rows.log", warn = FALSE) else character()
  unlink(list.files(".", all.files = TRUE, no.. = TRUE))
  parsed <- parse_tex_log(log)
  ok <- identical(as.integer(status), 0L) && is.na(parsed$error)
  if (!ok && is.na(parsed$error)) {
    parsed$error <- if (length(log)) "pdflatex failed without an error line" else "pdflatex wrote no log"
  }
  c(list(ok = ok), parsed)
}

# A compiler for one group of rows (one preamble, one mode): takes the
# positions of some of `texts` and compiles them as one document, saying
# which of them TeX stopped at.
group_compiler <- function(preamble, texts, math, dir, pdflatex, texinputs = NULL) {
  count <- 0L
  first_line <- length(preamble) + length(check_preamble_lines) + 3L
  function(positions) {
    count <<- count + 1L
    document <- check_document(preamble, texts[positions], math)
    result <- run_pdflatex(document, file.path(dir, count), pdflatex, texinputs)
    at <- result$line - first_line + 1L
    result$row <- if (!is.na(at) && at >= 1L && at <= length(positions)) at else NA_integer_
    result
  }
}

# Finds the rows of `positions` that do not compile, with as few runs as
# it can: a batch that compiles clears all its rows; in one that fails,
# the row at TeX's error line is tried alone, and if it fails alone it is a
# culprit and the rest is tried again; otherwise the batch is split in two.
# Returns the failing positions and, for each, what TeX said when it was
# compiled alone. `whole`: the result of compiling all `positions` at once,
# when the caller has it already.
find_failures <- function(positions, compile, whole = NULL) {
  failed <- integer()
  results <- list()
  pending <- list(positions)
  while (length(pending)) {
    batch <- pending[[1]]
    pending <- pending[-1]
    if (!length(batch)) next
    result <- if (!is.null(whole)) whole else compile(batch)
    whole <- NULL
    if (result$ok) next
    if (length(batch) == 1L) {
      failed <- c(failed, batch)
      results <- c(results, list(result))
      next
    }
    if (!is.na(result$row)) {
      suspect <- batch[result$row]
      alone <- compile(suspect)
      if (!alone$ok) {
        failed <- c(failed, suspect)
        results <- c(results, list(alone))
        pending <- c(list(batch[-result$row]), pending)
        next
      }
    }
    half <- seq_len(ceiling(length(batch) / 2))
    pending <- c(list(batch[half], batch[-half]), pending)
  }
  order <- order(failed)
  list(positions = failed[order], results = results[order])
}

# The reason classes of the fixture, from TeX's first error line.
classify_tex_error <- function(error) {
  rules <- c(
    "Undefined control sequence" = "command not defined in its context",
    "not loadable: Metric \\(TFM\\) file not found|Font .* not found|Encoding file `[^']*' not found" =
      "no font for this encoding in Debian's TeX Live",
    "File `[^']*' not found|Encoding scheme `[^']*' unknown" =
      "package not in Debian's TeX Live",
    "unavailable in encoding" = "command not in the font encoding",
    "Missing character" = "character missing from the font",
    "Missing \\$ inserted|invalid in math mode|allowed only in math mode" =
      "command for the other mode"
  )
  out <- rep("other TeX error", length(error))
  for (pattern in rev(names(rules))) out[grepl(pattern, error)] <- rules[[pattern]]
  out[is.na(error)] <- NA_character_
  out
}

# Looks the undefined commands up in the installed TeX tree: a command that
# no file of it defines (by \def, \newcommand, \DeclareTextSymbol and the
# like) is "defined by no TeX Live package". Returns, per command, the
# defining files found, "" when there are none.
locate_definitions <- function(commands, texmf = NULL) {
  commands <- unique(commands[!is.na(commands)])
  found <- stats::setNames(rep("", length(commands)), commands)
  if (!length(commands)) return(found)
  if (is.null(texmf)) {
    kpsewhich <- Sys.which("kpsewhich")
    if (!nzchar(kpsewhich)) return(found)
    # TeX Live's own tree and the one of Debian's separate TeX packages.
    texmf <- unique(c(system2(kpsewhich, shQuote("-var-value=TEXMFDIST"), stdout = TRUE),
                      system2(kpsewhich, shQuote("-var-value=TEXMFDEBIAN"), stdout = TRUE)))
    texmf <- texmf[nzchar(texmf)]
  }
  files <- list.files(file.path(texmf, "tex"), recursive = TRUE, full.names = TRUE,
                      pattern = "\\.(sty|def|ldf|tex|cls|fd|dtx|cfg)$")
  # \def and its kin, \newcommand and its kin, and any declaration
  # command (\DeclareTextSymbol, \stix@MathSymbol) that takes the name in
  # braces.
  definers <- paste0(
    "(def|let|gdef|edef|xdef|chardef|mathchardef|",
    "(new|renew|provide)command\\*?\\{?|",
    "[A-Za-z@]*(Symbol|Command|Accent|Delimiter|Radical|Composite)[A-Za-z]*\\*?\\{?)"
  )
  for (file in files) {
    lines <- tryCatch(readLines(file, warn = FALSE), error = function(e) character())
    if (!length(lines)) next
    for (command in commands) {
      pattern <- paste0("\\\\", definers, "\\s*\\", command, "([^A-Za-z@]|$)")
      if (any(grepl(pattern, lines, perl = TRUE, useBytes = TRUE))) {
        found[[command]] <- paste(c(if (nzchar(found[[command]])) found[[command]],
                                    basename(file)), collapse = ",")
      }
    }
  }
  found
}

# The functions a pdflatex job runs, copied into an environment of their
# own (under the global one) so that a job can be shipped to a worker
# process that knows nothing of the package or the tests.
check_job_functions <- c("check_preamble_lines", "row_line", "check_document", "parse_tex_log",
                         "run_pdflatex", "group_compiler", "find_failures")

check_job_environment <- function(...) {
  env <- list2env(list(...), parent = globalenv())
  for (name in check_job_functions) {
    value <- get(name)
    if (is.function(value)) environment(value) <- env
    assign(name, value, envir = env)
  }
  env
}

# Runs every group of `jobs` (a list of list(preamble, texts, math,
# positions)) in parallel and returns, per job, the failing positions with
# TeX's results. The workers are separate R processes, stopped before
# this returns: a forked child that runs pdflatex can be reaped by another
# SIGCHLD handler of the session (processx installs one), after which R
# fails to terminate it when the session ends.
run_check_jobs <- function(jobs, dir, pdflatex, cores, texinputs = NULL) {
  work <- function(job, j) {
    compile <- group_compiler(job$preamble, job$texts, job$math,
                              file.path(dir, j), pdflatex, texinputs)
    positions <- seq_along(job$texts)
    whole <- compile(positions)
    if (whole$ok) return(list(positions = integer(), results = list()))
    probe <- compile(integer())
    if (!probe$ok) {
      # The preamble itself fails: every row of the group fails with it.
      return(list(positions = positions, results = rep(list(probe), length(positions))))
    }
    find_failures(positions, compile, whole)
  }
  environment(work) <- check_job_environment(dir = dir, pdflatex = pdflatex, texinputs = texinputs)
  cores <- min(cores, length(jobs))
  if (cores <= 1L) return(Map(work, jobs, seq_along(jobs)))
  cluster <- parallel::makePSOCKcluster(cores)
  on.exit(parallel::stopCluster(cluster), add = TRUE)
  parallel::clusterMap(cluster, work, jobs, seq_along(jobs), SIMPLIFY = FALSE,
                       .scheduling = "dynamic")
}

# Splits rows (by index into `table`) into jobs: one preamble and one mode
# per job, at most `batch_size` rows each. `preambles` holds every row's
# preamble lines.
make_check_jobs <- function(rows, table, preambles, math, batch_size) {
  key <- vapply(preambles[rows], paste, "", collapse = "\n")
  jobs <- list()
  for (group in split(rows, factor(key, levels = unique(key)))) {
    preamble <- preambles[[group[1]]]
    for (batch in split(group, ceiling(seq_along(group) / batch_size))) {
      jobs <- c(jobs, list(list(preamble = preamble, texts = table$latex[batch],
                                math = math, rows = batch)))
    }
  }
  jobs
}

# Compiles `rows` in the given mode; returns a data frame of the rows that
# fail, with TeX's first error line and the command it names.
check_rows_in_mode <- function(rows, table, preambles, math, dir, pdflatex, cores, batch_size,
                               texinputs = NULL) {
  empty <- data.frame(row = integer(), error = character(), command = character(),
                      stringsAsFactors = FALSE)
  if (!length(rows)) return(empty)
  jobs <- make_check_jobs(rows, table, preambles, math, batch_size)
  outcomes <- run_check_jobs(jobs, file.path(dir, if (math) "math" else "text"), pdflatex, cores,
                             texinputs)
  failures <- Map(function(job, outcome) {
    if (inherits(outcome, "try-error")) stop(outcome)
    if (!length(outcome$positions)) return(empty)
    data.frame(
      row = job$rows[outcome$positions],
      error = vapply(outcome$results, `[[`, "", "error"),
      command = vapply(outcome$results, function(r) as.character(r$command), ""),
      stringsAsFactors = FALSE
    )
  }, jobs, outcomes)
  do.call(rbind, c(list(empty), failures))
}

# Parallel pdflatex runs: every core, or two where R CMD check limits the
# cores a package may use.
check_cores <- function() {
  limit <- tolower(Sys.getenv("_R_CHECK_LIMIT_CORES_", ""))
  if (nzchar(limit) && limit != "false") return(2L)
  max(1L, parallel::detectCores(), na.rm = TRUE)
}

# Compile-checks table rows with pdfLaTeX. Each row is typeset in the
# context of row_requirements(), first in its declared mode; a row that
# fails there is tried in the other mode.
#
# `table`: rows to check, with the columns of latex_table(); `pdflatex`:
# the program; `cores`: parallel pdflatex runs; `batch_size`: rows per
# document; `locate`: look undefined commands up in the TeX tree, to tell a
# command that no package defines from one defined elsewhere; `support`:
# typeset every row in running T1 text under the preamble of
# latex_requirements() (with inkmorph.sty) instead of in its script's own
# context.
#
# Returns a data frame with one row per table row: `code`, `latex`,
# `block`, `declared` (the table's mode), `context`, `packages`, `found`
# ("text", "math" or "none"), and for a row that fails in its declared
# mode `error` (TeX's first error line), `command` (the command it names)
# and `reason`.
compile_check <- function(table = latex_table(), pdflatex = Sys.which("pdflatex"),
                          cores = check_cores(), batch_size = 24L,
                          locate = FALSE, support = FALSE) {
  if (!nzchar(pdflatex)) stop("pdflatex is not available")
  cores <- max(1L, as.integer(cores), na.rm = TRUE)
  dir <- tempfile("inkmorph-compile-")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)

  requirements <- row_requirements(table$block, table$mode, table$latex, row_packages(table$code))
  if (support) {
    # Every row in running T1 text, under the preamble that
    # latex_requirements() gives for its character alone.
    preambles <- lapply(table$char, latex_requirements)
    texinputs <- dirname(latex_support_path())
  } else {
    preambles <- lapply(seq_len(nrow(table)), function(i) {
      requirement_preamble(requirements$fontenc[i], requirements$babel[i],
                           requirements$packages[[i]])
    })
    texinputs <- NULL
  }
  declared_math <- table$mode == "math"
  all_rows <- seq_len(nrow(table))
  run <- function(rows, math) {
    check_rows_in_mode(rows, table, preambles, math, dir, pdflatex, cores, batch_size, texinputs)
  }
  first <- rbind(run(all_rows[!declared_math], FALSE), run(all_rows[declared_math], TRUE))
  failed <- first$row
  other <- rbind(run(failed[declared_math[failed]], FALSE), run(failed[!declared_math[failed]], TRUE))

  found <- table$mode
  found[failed] <- ifelse(declared_math[failed], "text", "math")
  found[other$row] <- "none"

  at <- match(all_rows, first$row)
  out <- data.frame(
    code = table$code,
    latex = table$latex,
    block = table$block,
    declared = table$mode,
    context = requirements$context,
    packages = vapply(requirements$packages, paste, "", collapse = ","),
    found = found,
    error = first$error[at],
    command = first$command[at],
    stringsAsFactors = FALSE
  )
  out$reason <- classify_tex_error(out$error)
  undefined <- !is.na(out$reason) & out$reason == "command not defined in its context"
  if (locate && any(undefined)) {
    where <- locate_definitions(out$command[undefined])
    defined_in <- where[out$command[undefined]]
    out$reason[undefined] <- ifelse(
      nzchar(defined_in),
      paste0("command not defined in its context (defined in ", first_files(defined_in), ")"),
      "command defined by no TeX Live package"
    )
  }
  out
}

# The first three of a comma-separated list of files, for a short reason.
first_files <- function(files, n = 3L) {
  vapply(strsplit(files, ",", fixed = TRUE), function(f) {
    paste(c(utils::head(f, n), if (length(f) > n) "..."), collapse = ",")
  }, "")
}

# Counts per block: rows compiling in text mode, in math mode, not at all.
compile_summary <- function(result) {
  blocks <- unique(result$block)
  counts <- table(factor(result$block, levels = blocks),
                  factor(result$found, levels = c("text", "math", "none")))
  out <- as.data.frame.matrix(counts)
  out <- cbind(block = rownames(out), out, stringsAsFactors = FALSE)
  rownames(out) <- NULL
  out
}

# Code points as runs of consecutive keys: "U+10A0-U+10C5, U+10C7".
code_ranges <- function(codes) {
  codes <- sort(unique(as.integer(codes)))
  if (!length(codes)) return("")
  run <- cumsum(c(1L, diff(codes) != 1L))
  parts <- vapply(split(codes, run), function(r) {
    if (length(r) == 1L) format_code(r) else paste0(format_code(r[1]), "-", format_code(r[length(r)]))
  }, "")
  paste(parts, collapse = ", ")
}

# Code points as the fixtures write them: "U+00E9".
format_code <- function(code) sprintf("U+%04X", as.integer(code))
parse_code <- function(text) strtoi(sub("^U\\+", "", text), 16L)

# The two fixtures: every row's mode as found, and every row that does not
# compile with its reason. Tab-separated, no quoting: the texts hold no tab
# and no newline, and their trailing spaces are kept.
write_compile_fixtures <- function(result, dir) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  results <- data.frame(code = format_code(result$code), found = result$found,
                        context = result$context, stringsAsFactors = FALSE)
  utils::write.table(results, file.path(dir, "compile-results.tsv"), sep = "\t",
                     quote = FALSE, row.names = FALSE, fileEncoding = "UTF-8")
  none <- result[result$found == "none", ]
  failures <- data.frame(code = format_code(none$code), text = none$latex,
                         reason = none$reason, error = none$error,
                         command = ifelse(is.na(none$command), "", none$command),
                         stringsAsFactors = FALSE)
  utils::write.table(failures, file.path(dir, "compile-failures.tsv"), sep = "\t",
                     quote = FALSE, row.names = FALSE, fileEncoding = "UTF-8")
  invisible(list(results = results, failures = failures))
}

read_compile_fixture <- function(path) {
  out <- utils::read.delim(path, quote = "", comment.char = "", colClasses = "character",
                           strip.white = FALSE, na.strings = character(), encoding = "UTF-8")
  out$code <- parse_code(out$code)
  out
}

# The sources of the texts that the defaults write for characters beyond
# the table's rows: a lone combining mark ("composition"), a canonical
# decomposition, a compatibility form, the extra list.
rendering_sources <- c("composition", "decomposition", "compatibility", "extra")

# Every code point (0 to U+10FFFF, surrogates aside) whose default text has
# one of those sources.
rendering_check_codes <- function() {
  all <- setdiff(0:0x10FFFF, 0xD800:0xDFFF)
  shown <- latex_rendering(all)
  shown$code[shown$source %in% rendering_sources]
}

# Compile-checks the texts that to_latex()'s defaults write for `codes`,
# each in running text under the preamble that latex_requirements() gives
# for its character alone (with inkmorph.sty on TeX's path) and the check
# lines (\tracinglostchars=3: a glyph missing from the font stops the run).
# Returns latex_rendering()'s columns code, char, latex, source and
# package, with `compiles` and, for a text that does not, TeX's `error`.
rendering_compile_check <- function(codes = rendering_check_codes(), pdflatex = Sys.which("pdflatex"),
                                    cores = check_cores(), batch_size = 24L) {
  if (!nzchar(pdflatex)) stop("pdflatex is not available")
  dir <- tempfile("inkmorph-renderings-")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  shown <- latex_rendering(as.integer(codes))
  preambles <- lapply(shown$char, latex_requirements)
  failed <- check_rows_in_mode(seq_len(nrow(shown)), shown, preambles, FALSE, dir, pdflatex,
                               max(1L, as.integer(cores)), batch_size,
                               dirname(latex_support_path()))
  at <- match(seq_len(nrow(shown)), failed$row)
  data.frame(code = shown$code, char = shown$char, latex = shown$latex, source = shown$source,
             package = shown$package, compiles = is.na(at), error = failed$error[at],
             stringsAsFactors = FALSE)
}

# The fixture of the renderings: per code point its source, its text,
# whether it compiles and what the PDF reads back ("reads back", "other
# text", "placeholder", "does not compile"; "" where no read-back ran).
# Tab-separated, no quoting.
write_rendering_fixture <- function(result, path) {
  out <- data.frame(code = format_code(result$code), source = result$source,
                    latex = result$latex, package = result$package,
                    compiles = ifelse(result$compiles, "yes", "no"),
                    readback = if (is.null(result$readback)) "" else result$readback,
                    error = ifelse(is.na(result$error), "", result$error),
                    stringsAsFactors = FALSE)
  utils::write.table(out, path, sep = "\t", quote = FALSE, row.names = FALSE,
                     fileEncoding = "UTF-8")
  invisible(out)
}
