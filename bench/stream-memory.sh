#!/usr/bin/env bash
# Peak memory of inkmorph_file() against the size of its input: streams
# inputs from 1 MiB up to 4 GiB (each a repetition of a bench corpus)
# through `Rscript -e 'inkmorph::inkmorph_file(in, out)'` and prints the
# maximum resident set size of that process (/usr/bin/time), with its time
# and throughput (R start-up included). A converter that streams shows the
# same peak at every size.
#
# Usage: bash bench/stream-memory.sh [SIZES_MIB]
#   SIZES_MIB  sizes in MiB (default "1 16 256 1024 4096")
# Settings: R_LIBS (library holding inkmorph), INKMORPH_BENCH_DIR (corpora,
# default /dev/shm/inkmorph-bench), INKMORPH_STREAM_DIR (where the inputs
# and outputs are written, default the same tmpfs), INKMORPH_STREAM_KIND
# (prose or mixed, default prose; mixed output is 2.7 times its input).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sizes=${1:-1 16 256 1024 4096}
corpora=${INKMORPH_BENCH_DIR:-/dev/shm/inkmorph-bench}
kind=${INKMORPH_STREAM_KIND:-prose}
work=$(mktemp -d "${INKMORPH_STREAM_DIR:-$corpora}/stream.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

[ -s "$corpora/$kind-1M.txt" ] || INKMORPH_BENCH_SIZES=1 bash "$here/make-corpora.sh" "$corpora"

largest=0
for s in $sizes; do [ "$s" -gt "$largest" ] && largest=$s; done
expand=$([ "$kind" = mixed ] && echo 4 || echo 2)  # input + output, rounded up
free_mib=$(( $(stat -f -c '%a * %S' "$work") / 1048576 ))
if [ $(( largest * (expand + 1) )) -gt "$free_mib" ]; then
  echo "need about $(( largest * (expand + 1) )) MiB free in $work, have $free_mib" >&2
  exit 1
fi

# Writes $work/in.txt: repetitions of the corpus up to $1 MiB, cut at the
# last line end before that size so that the input stays valid UTF-8.
make_input() {
  /usr/bin/python3 - "$corpora/$kind-1M.txt" "$1" "$work/in.txt" <<'PY'
import sys
data, want = open(sys.argv[1], "rb").read(), int(sys.argv[2]) << 20
with open(sys.argv[3], "wb") as out:
    left = want
    while left >= len(data):
        out.write(data)
        left -= len(data)
    part = data[:left]
    out.write(part[: part.rfind(b"\n") + 1])
PY
}

echo "inkmorph_file() on $kind text in $work ($(stat -f -c %T "$work")), whole process:"
printf '%12s %12s %9s %9s %14s\n' "input MB" "output MB" "seconds" "MB/s" "peak RSS MB"
for s in $sizes; do
  make_input "$s"
  /usr/bin/time -f '%e %M' -o "$work/time.txt" \
    Rscript --vanilla -e 'inkmorph::inkmorph_file(commandArgs(TRUE)[1], commandArgs(TRUE)[2])' \
    "$work/in.txt" "$work/out.tex"
  read -r seconds peak_kb < "$work/time.txt"
  awk -v size="$(stat -c %s "$work/in.txt")" -v out="$(stat -c %s "$work/out.tex")" -v s="$seconds" -v kb="$peak_kb" \
    'BEGIN { printf "%12.1f %12.1f %9.2f %9.1f %14.1f\n", size / 1e6, out / 1e6, s, (s > 0 ? size / 1e6 / s : 0), kb * 1024 / 1e6 }'
  rm -f "$work/out.tex"
done
