# Every entry point under gctorture: R collects garbage at every allocation,
# so an object that the native code forgot to protect is freed while still
# in use, and the answer changes or R crashes. The inputs are long enough
# that the calls allocate well over a few hundred bytes (translating a
# latin1 element to the native encoding copies it).

# Calls f() with a garbage collection at every allocation.
under_gctorture <- function(f) {
  gctorture2(1L)
  on.exit(gctorture2(0L))
  f()
}

# What f() returns or signals, so that errors compare like answers.
outcome <- function(f) {
  tryCatch(f(), error = function(e) list(class = class(e), message = conditionMessage(e)))
}

long_text <- paste0("<", strrep("caf\u00e9 na\u00efve \u03b1\u03b2\u03b3 \u4e2d ", 100))
long_latin1 <- iconv(paste0("\u00e9", strrep("caf\u00e9 ", 300)), "UTF-8", "latin1")
long_unmapped <- structure(paste0("A", strrep("\u4e2d", 300)), names = "kept")

gctorture_cases <- list(
  "inkmorph, UTF-8 element" = function() inkmorph(c(long_text, long_text)),
  "inkmorph, latin1 element" = function() inkmorph(long_latin1),
  "inkmorph, no row" = function() inkmorph(long_unmapped),
  "inkmorph, NA" = function() inkmorph(NA_character_),
  "inkmorph, wrong type" = function() inkmorph(seq_len(500)),
  "inkmorph, empty vector" = function() inkmorph(character()),
  ".Call Inkmorph, a list" = function() .Call(inkmorph:::C_Inkmorph, as.list(letters))
)

test_that("answers and errors are the same under gctorture", {
  expect_identical(Encoding(long_latin1), "latin1")
  for (name in names(gctorture_cases)) {
    f <- gctorture_cases[[name]]
    expect_identical(outcome(function() under_gctorture(f)), outcome(f), label = name)
  }
})
