#' How many worker threads inkmorph uses, and why
#'
#' Large jobs are shared with worker threads beside the calling thread: a
#' file of over half a megabyte ([inkmorph_file()]), an element of a
#' megabyte or more ([to_latex()]), and a character vector of 65536 elements
#' or more (the [char_classes] predicates). Smaller jobs start no thread.
#' `inkmorph_threads()` tells how many workers such a job starts.
#'
#' The count is the option `inkmorph.threads` when it is set, else the
#' environment variable `INKMORPH_THREADS`, each a whole number from 0 to
#' 1024, where 0 keeps all work in the calling thread. A setting of anything
#' else is an error of class `inkmorph_error_argument` (with the field
#' `argument`, `"inkmorph.threads"` or `"INKMORPH_THREADS"`) from every
#' function that reads it.
#'
#' With neither set, the count is half the processors the process may run
#' on (its affinity mask, as set by `taskset`), from 1 to 8, so that a
#' machine shared with other work keeps the rest; then the limits that the
#' environment sets on the process, which count the calling thread too: a
#' single usable processor starts no worker, a cgroup CPU quota of `q`
#' processors allows `ceiling(q) - 1` workers, `OMP_THREAD_LIMIT` of `n`
#' allows `n - 1`, and `_R_CHECK_LIMIT_CORES_` (set by `R CMD check` to keep
#' a package to two cores) set to anything but `"false"` allows one.
#'
#' @param verbose `TRUE` to also print where the count comes from: the
#'   setting, or the rule that decided the default, with the facts it read.
#' @return The number of worker threads, an integer from 0; with
#'   `verbose = TRUE` invisibly.
#' @export
#' @examples
#' inkmorph_threads()
#' inkmorph_threads(verbose = TRUE)
#'
#' # Keep every job in the calling thread
#' old <- options(inkmorph.threads = 0)
#' inkmorph_threads()
#' options(old)
inkmorph_threads <- function(verbose = FALSE) {
  check_flag(verbose, "verbose")
  report <- .Call(C_ThreadReport)
  if (!verbose) return(report$count)
  decided <- switch(report$source,
    option = "the option `inkmorph.threads`",
    environment = "the environment variable `INKMORPH_THREADS`",
    default = report$rule
  )
  none <- function(x, shown = format(x)) if (is.na(x)) "not set" else shown
  cat(sprintf("inkmorph uses %d worker thread%s beside the calling thread, from %s\n",
              report$count, if (report$count == 1L) "" else "s", decided),
      sprintf("  processors online: %d, usable by this process: %d\n", report$online, report$usable),
      sprintf("  cgroup CPU quota: %s\n", none(report$cpu_quota, paste(format(report$cpu_quota), "processors"))),
      sprintf("  OMP_THREAD_LIMIT: %s\n", none(report$omp_thread_limit)),
      sprintf("  _R_CHECK_LIMIT_CORES_: %s\n", if (report$check_limit_cores) "limits to two cores" else "no limit"),
      sep = "")
  if (report$source != "default") {
    cat(sprintf("  (the default here would be %d, from %s)\n", report$default, report$rule))
  }
  invisible(report$count)
}
