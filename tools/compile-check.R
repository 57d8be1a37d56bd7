# Compile-checks the whole table with pdfLaTeX and records the result as
# the fixtures of the test suite: every row's mode as found, and every row
# that does not compile with TeX's reason. Prints the counts per block and
# the failing rows. Run from the package root with the package installed:
#
#   Rscript tools/compile-check.R [fixture directory]
#
# Then checks every row again in running T1 text under the preamble of
# latex_requirements() with inkmorph.sty, and prints those counts too.
args <- commandArgs(trailingOnly = TRUE)
dir <- if (length(args)) args[1] else file.path("tests", "testthat", "fixtures")

# The check lives with the tests, which use it too; it runs in an
# environment that sees the package's internals, as the tests' helpers do.
ns <- new.env(parent = asNamespace("inkmorph"))
sys.source(file.path("tests", "testthat", "helper-compile-check.R"), envir = ns)
rows <- inkmorph::latex_table()
started <- Sys.time()
result <- ns$compile_check(rows, locate = TRUE)
elapsed <- as.numeric(difftime(Sys.time(), started, units = "secs"))
ns$write_compile_fixtures(result, dir)

options(width = 200)
cat(sprintf("%d rows checked in %.0f s; fixtures written to %s\n\n", nrow(rows), elapsed, dir))
summary <- ns$compile_summary(result)
print(summary, row.names = FALSE)
cat(sprintf("\ntotal: %d text, %d math, %d none\n",
            sum(summary$text), sum(summary$math), sum(summary$none)))

disagree <- result[result$found != "none" & result$found != result$declared, ]
if (nrow(disagree)) {
  cat("\nrows whose declared mode differs from the mode they compile in:\n")
  print(data.frame(code = ns$format_code(disagree$code), text = disagree$latex,
                   declared = disagree$declared, found = disagree$found), row.names = FALSE)
}

none <- result[result$found == "none", ]
if (nrow(none)) {
  cat("\nrows that do not compile, by reason and TeX's first error:\n")
  key <- paste(none$reason, none$error, ifelse(is.na(none$command), "", none$command), sep = "\r")
  for (group in split(seq_len(nrow(none)), factor(key, levels = unique(key)))) {
    first <- none[group[1], ]
    cat(sprintf("\n%s (%d rows): %s%s\n  %s\n", first$reason, length(group), first$error,
                if (is.na(first$command)) "" else paste0(" ", first$command),
                ns$code_ranges(none$code[group])))
  }
}

cat("\nwith inkmorph.sty: every row in running T1 text under latex_requirements()\n")
support <- ns$compile_check(rows, support = TRUE)
placeholder <- support$context %in% get("support_facts", ns)()$placeholder_contexts & support$found != "none"
counts <- data.frame(block = unique(support$block))
counts$compiles <- as.vector(tapply(support$found != "none" & !placeholder,
                                    factor(support$block, levels = counts$block), sum))
counts$placeholder <- as.vector(tapply(placeholder, factor(support$block, levels = counts$block), sum))
counts$none <- as.vector(tapply(support$found == "none", factor(support$block, levels = counts$block), sum))
print(counts, row.names = FALSE)
cat(sprintf("\ntotal: %d compile, %d print the placeholder, %d do not compile\n",
            sum(counts$compiles), sum(counts$placeholder), sum(counts$none)))
if (any(support$found == "none")) {
  bad <- support[support$found == "none", ]
  print(data.frame(code = ns$format_code(bad$code), text = bad$latex, error = bad$error), row.names = FALSE)
}

# The texts that the defaults write for characters beyond the table's rows
# (lone marks, decompositions, compatibility forms, the extra list): each
# compiled in running text under latex_requirements() of its character and
# read back out of the PDF; recorded in compile-renderings.tsv.
cat("\nbeyond the table: every rendering of the defaults under latex_requirements()\n")
helpers <- new.env(parent = asNamespace("inkmorph"))
for (helper in list.files(file.path("tests", "testthat"), "^helper-.*\\.R$", full.names = TRUE)) {
  sys.source(helper, envir = helpers)
}
renderings <- helpers$rendering_compile_check()
read <- helpers$readback_check(data.frame(code = renderings$code, char = renderings$char,
                                          block = renderings$source, stringsAsFactors = FALSE))
renderings$readback <- read$status
helpers$write_rendering_fixture(renderings, file.path(dir, "compile-renderings.tsv"))
counts <- data.frame(source = helpers$rendering_sources)
counts$code_points <- as.vector(table(factor(renderings$source, levels = counts$source)))
counts$compile <- as.vector(tapply(renderings$compiles, factor(renderings$source, levels = counts$source), sum))
counts$read_back <- as.vector(tapply(read$status == "reads back", factor(renderings$source, levels = counts$source), sum))
print(counts, row.names = FALSE)
cat(sprintf("\nrenderings: %d, compile %d, read back %d\n", nrow(renderings),
            sum(renderings$compiles), sum(read$status == "reads back")))
bad <- renderings[!renderings$compiles, ]
if (nrow(bad)) {
  print(data.frame(code = ns$format_code(bad$code), text = bad$latex, source = bad$source,
                   error = bad$error), row.names = FALSE)
}
