#!/usr/bin/env bash
# Builds the corpora of the LaTeX reader's benchmark:
#   bib:   the .bib files that TeX Live ships (those that are UTF-8), in
#          sorted path order, repeated to the size;
#   mixed: to_latex() of bench/make-corpora.sh's mixed corpus (its 32 MiB
#          size), cut at a line end to the size.
# Sizes in MiB from $INKMORPH_LATEX_SIZES (default "64 1024"). Usage:
# R_LIBS=... bench/latex-corpora.sh [DIR] (default /dev/shm/inkmorph-bench).
set -euo pipefail
dir=${1:-${INKMORPH_BENCH_DIR:-/dev/shm/inkmorph-bench}}
sizes=${INKMORPH_LATEX_SIZES:-64 1024}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
export LC_ALL=C.UTF-8

bib_source="$dir/texlive-bib.txt"
if [ ! -s "$bib_source" ]; then
  find /usr/share/texlive /usr/share/texmf -name '*.bib' 2>/dev/null | LC_ALL=C sort | while read -r f; do
    iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1 && cat "$f"
  done > "$bib_source"
fi
INKMORPH_BENCH_SIZES=32 "$here/make-corpora.sh" "$dir" >/dev/null
mixed_source="$dir/mixed-latex.txt"
if [ ! -s "$mixed_source" ]; then
  Rscript -e 'inkmorph::inkmorph_file(commandArgs(TRUE)[1], commandArgs(TRUE)[2])' "$dir/mixed-32M.txt" "$mixed_source"
fi
# Repeats a source to a size in MiB, cut after the last line end.
fill() {
  local source=$1 size=$2 out=$3
  [ -s "$out" ] && return
  local bytes=$((size * 1024 * 1024))
  local copies=$((bytes / $(stat -c %s "$source") + 1))
  # The last line, cut or not, is left out.
  for _ in $(seq "$copies"); do cat "$source"; done | head -c "$bytes" | head -n -1 > "$out" || true
}
for size in $sizes; do
  fill "$bib_source" "$size" "$dir/bib-$size.tex"
  fill "$mixed_source" "$size" "$dir/mixed-latex-$size.tex"
done
ls -l "$dir"/bib-*.tex "$dir"/mixed-latex-*.tex
