#!/usr/bin/env bash
# Rewrites everything that is generated from the table's rows
# (src/core/table/latex_rows.h), after a row or a block was added, changed
# or removed:
#
#   tests/testthat/fixtures/latex-table.tsv    the record of every row, which
#                                              test-latex-table.R compares
#                                              with latex_table()
#   inst/inkmorph.sty                          its generated part
#                                              (tools/make-support-sty.R)
#                                              and its declarations of typed
#                                              characters
#                                              (tools/make-typed-unicode.R)
#   src/core/requirements/support_commands.h   the commands inkmorph.sty
#                                              defines, for the core
#                                              (tools/make-support-sty.R)
#   tests/testthat/fixtures/compile-*.tsv      what pdfLaTeX makes of every
#                                              row (tools/compile-check.R)
#   man/figures/specimen.png                   the specimen's first page
#                                              (tools/specimen.R)
#   tools/fuzz/corpus/rows-*.txt               the fuzz seeds of each block
#                                              (tools/fuzz/make-corpus.py)
#   README.md, CONTRIBUTING.md, R/, man/       the row count they state
#                                              (tools/row-counts.R)
#
# Usage, from anywhere:  bash tools/regenerate.sh
#
# It builds and installs the working tree into a temporary library (from a
# copy, so no object files land in src/), and installs it again once the
# generated part of inkmorph.sty has changed, because the compile check and
# the specimen typeset under the installed inkmorph.sty. Needs R, python3,
# pdflatex and pdftoppm; the compile check takes a few minutes. Ends with
# the list of generated files that changed: review them with git diff
# (fixtures/latex-table.tsv shows the table change itself) and commit them
# with the row.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export LC_ALL=C.UTF-8 LANG=C.UTF-8

for tool in R Rscript python3 pdflatex pdftoppm; do
  command -v "$tool" > /dev/null || { echo "regenerate: $tool is not on PATH" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-regenerate.XXXXXX")
trap 'rm -rf "$work"' EXIT
lib="$work/lib"
mkdir -p "$lib"
export R_LIBS="$lib${R_LIBS:+:$R_LIBS}"

install() {  # the working tree as it is now, into $lib
  rm -rf "$work/pkg"
  mkdir "$work/pkg"
  tar -C "$root" --exclude=.git --exclude='*.o' --exclude='*.so' -cf - . | tar -C "$work/pkg" -xf -
  R CMD INSTALL -l "$lib" "$work/pkg" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "regenerate: the package does not install" >&2; exit 1; }
}

step() { echo "== regenerate: $*"; }

step "install the package with the current rows"
install

step "table record: tests/testthat/fixtures/latex-table.tsv"
Rscript -e 'source("tests/testthat/helper-table.R")' \
  -e 'writeLines(latex_table_lines(), "tests/testthat/fixtures/latex-table.tsv", useBytes = TRUE)'

step "generated part of inst/inkmorph.sty"
Rscript tools/make-support-sty.R
Rscript tools/make-typed-unicode.R
if ! cmp -s inst/inkmorph.sty "$work/pkg/inst/inkmorph.sty" ||
   ! cmp -s src/core/requirements/support_commands.h "$work/pkg/src/core/requirements/support_commands.h"; then
  step "inkmorph.sty changed: install again"
  install
fi

step "compile fixtures: tests/testthat/fixtures/compile-*.tsv (pdflatex, a few minutes)"
Rscript tools/compile-check.R tests/testthat/fixtures > "$work/compile-check.log" 2>&1 ||
  { cat "$work/compile-check.log"; echo "regenerate: the compile check failed" >&2; exit 1; }
grep -E '^(total:|[0-9]+ rows checked)' "$work/compile-check.log"

step "specimen: man/figures/specimen.png"
Rscript tools/specimen.R "$work/specimen" > "$work/specimen.log" 2>&1 ||
  { cat "$work/specimen.log"; echo "regenerate: the specimen failed" >&2; exit 1; }
grep -E 'rows, .*[0-9]+ pages' "$work/specimen.log"

step "fuzz seeds: tools/fuzz/corpus/rows-*.txt"
python3 tools/fuzz/make-corpus.py

step "row counts stated in the documentation"
Rscript tools/row-counts.R

step "generated files that changed"
changed=$(git status --short -- tests/testthat/fixtures inst/inkmorph.sty src/core/requirements/support_commands.h man/figures tools/fuzz/corpus \
  README.md CONTRIBUTING.md R/inkmorph-package.R R/inkmorph.R man/inkmorph-package.Rd man/inkmorph.Rd || true)
if [ -n "$changed" ]; then echo "$changed"; else echo "none"; fi
