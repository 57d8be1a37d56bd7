#!/usr/bin/env bash
# Streams a generated input of several gigabytes through inkmorph_file()
# and prints the peak memory of the R process beside that for a 1 MB input
# of the same text: the two should differ by little, whatever the size.
# Run by hand, with the package installed (R_LIBS may point to it).
#
# Usage: bash bench/stream-memory.sh [GIGABYTES]   (default 4)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
gigabytes=${1:-4}
work=$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-stream.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Real multilingual text: the seed texts of the fuzz corpus (Latin, Greek,
# Cyrillic, Hebrew, Arabic, Thai, Georgian, Armenian, CJK, Vietnamese).
cat "$here"/../tools/fuzz/corpus/text-*.txt > "$work/chunk.txt"

# Doubles a file until it holds at least $2 bytes.
grow() {
  cp "$work/chunk.txt" "$1"
  while [ "$(stat -c %s "$1")" -lt "$2" ]; do
    cat "$1" "$1" > "$1.next"
    mv "$1.next" "$1"
  done
}

# Converts $1 and prints its size, time, throughput and peak memory.
measure() {
  local size
  size=$(stat -c %s "$1")
  /usr/bin/time -f '%e %M' -o "$work/time.txt" \
    Rscript -e 'inkmorph::inkmorph_file(commandArgs(TRUE)[1], commandArgs(TRUE)[2])' "$1" "$work/out.tex"
  read -r seconds peak_kb < "$work/time.txt"
  awk -v size="$size" -v s="$seconds" -v kb="$peak_kb" -v out="$(stat -c %s "$work/out.tex")" 'BEGIN {
    printf "%10.1f MB in, %10.1f MB out, %7.2f s, %7.1f MB/s, peak RSS %6.1f MB\n",
      size / 1e6, out / 1e6, s, (s > 0 ? size / 1e6 / s : 0), kb / 1024 }'
  rm -f "$work/out.tex"
}

grow "$work/small.txt" 1000000
grow "$work/large.txt" $(( gigabytes * 1000000000 ))
echo "inkmorph_file(), peak memory against input size (times include R start-up):"
measure "$work/small.txt"
measure "$work/large.txt"
