# Runs the calling test under a UTF-8 character-type locale, restored when
# the test ends; skips when the machine has none.
local_utf8_ctype <- function(.local_envir = parent.frame()) {
  for (locale in c("C.UTF-8", "C.utf8", "en_US.UTF-8")) {
    old <- Sys.getlocale("LC_CTYPE")
    if (nzchar(suppressWarnings(Sys.setlocale("LC_CTYPE", locale)))) {
      withr::defer(Sys.setlocale("LC_CTYPE", old), envir = .local_envir)
      return(invisible(locale))
    }
  }
  testthat::skip("no UTF-8 locale on this machine")
}

# The same for the POSIX ("C") character-type locale.
local_c_ctype <- function(.local_envir = parent.frame()) {
  old <- Sys.getlocale("LC_CTYPE")
  Sys.setlocale("LC_CTYPE", "C")
  withr::defer(Sys.setlocale("LC_CTYPE", old), envir = .local_envir)
  invisible("C")
}
