# Rewrites the declarations of typed characters in inst/inkmorph.sty (the
# lines between its "typed characters" markers) from the installed
# package's converter: one line per character beyond ASCII that to_latex()
# prints, with the text to_latex() writes for it and what that text needs.
# Run from the package root after a rendering changes:
#
#   Rscript tools/make-typed-unicode.R
ns <- asNamespace("inkmorph")
path <- file.path("inst", "inkmorph.sty")
sty <- readLines(path, encoding = "UTF-8")
at <- match(ns$typed_unicode_markers, sty)
stopifnot(!anyNA(at))
generated <- ns$typed_unicode_declarations()
writeLines(c(sty[seq_len(at[1])], generated, sty[at[2]:length(sty)]), path)
cat(sprintf("%s: %d typed characters declared\n", path, length(generated)))
