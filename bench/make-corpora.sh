#!/usr/bin/env bash
# Builds the benchmark corpora from real text shipped by Debian packages:
#   prose: French, German, Spanish and Polish manual pages with English,
#          French and German word lists (mostly Latin script, a few per cent
#          non-ASCII characters);
#   mixed: Russian, Ukrainian, Greek, Vietnamese and English manual pages,
#          Greek, Hebrew, Arabic and Thai word lists and the mathematical,
#          arrow and Greek lines of X11's UTF-8 Compose table (about 40 %
#          non-ASCII characters).
# Each comes in the sizes listed in $INKMORPH_BENCH_SIZES (MiB, default
# "1 32 256"), cut at a line end. The text of each
# source is taken in sorted file order; sources are interleaved in blocks of
# 40 lines, each repeated until it has given its share of bytes, and the
# result is repeated to the size, so the same packages give the same bytes. Usage: bench/make-corpora.sh [DIR] (default
# $INKMORPH_BENCH_DIR or /dev/shm/inkmorph-bench, on tmpfs so that timings
# do not wait on a disk). A corpus already there is kept.
set -euo pipefail
dir=${1:-${INKMORPH_BENCH_DIR:-/dev/shm/inkmorph-bench}}
sizes=${INKMORPH_BENCH_SIZES:-1 32 256}
mkdir -p "$dir"
export LC_ALL=C.UTF-8

packages=(manpages-fr manpages-de manpages-es manpages-pl manpages-ru manpages-uk manpages-el
          manpages-vi man-db wamerican wfrench wngerman hunspell-el hunspell-he hunspell-ar hunspell-th
          libx11-data)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

src="$dir/sources"
mkdir -p "$src"

# Running text of a language's manual pages: roff source without request
# lines and font escapes, only lines that are valid UTF-8 and hold letters.
man_text() {  # $1: directory under /usr/share/man
  find "/usr/share/man/$1" -name '*.gz' -type f | sort | while read -r f; do zcat "$f"; done |
    grep -av '^[.'"'"']' | sed -E 's/\\f[BIRP]//g; s/\\\(..//g; s/\\-/-/g; s/\\//g' |
    iconv -f UTF-8 -t UTF-8 -c | grep -E '[[:alpha:]]{3}' || true
}

# A word list as lines of twelve words (hunspell flags removed), from the
# encoding its .aff file names (UTF-8 when there is none).
words_text() {  # $1: file
  local aff=${1%.dic}.aff encoding=UTF-8
  [ -f "$aff" ] && encoding=$(sed -nE 's/^SET[[:space:]]+([^[:space:]]+).*/\1/p' "$aff" | head -1)
  sed -E '1{/^[0-9]+$/d}; s#/.*##' "$1" | { iconv -f "${encoding:-UTF-8}" -t UTF-8 -c || true; } |
    grep -v '^$' | paste -d ' ' - - - - - - - - - - - -
}

for lang in fr de es pl ru uk el vi; do
  [ -s "$src/man-$lang.txt" ] || man_text "$lang" > "$src/man-$lang.txt"
done
[ -s "$src/man-en.txt" ] || man_text man8 > "$src/man-en.txt"  # English: the untranslated section 8
for w in american-english french ngerman; do
  [ -s "$src/words-$w.txt" ] || words_text "/usr/share/dict/$w" > "$src/words-$w.txt"
done
for w in el_GR he_IL ar th_TH; do
  [ -s "$src/words-$w.txt" ] || words_text "/usr/share/hunspell/$w.dic" > "$src/words-$w.txt"
done
# Compose lines for mathematical symbols, arrows and Greek letters, e.g.
#   <Multi_key> <less> <equal> : "≤" U2264 # LESS-THAN OR EQUAL TO
grep -E 'U2[0-9A-F]{3}|U03[0-9A-F]{2}|U1D[4-7][0-9A-F]{2}' /usr/share/X11/locale/en_US.UTF-8/Compose \
  > "$src/compose-math.txt"

# Interleaves sources given as FILE:BYTES in blocks of whole lines, so
# that every stretch of the output holds each source in proportion to its
# BYTES; each source is repeated until it has given BYTES bytes.
interleave() {  # $1: output, then FILE:BYTES pairs
  local out=$1; shift
  /usr/bin/python3 - "$out" "$@" <<'PY'
import sys
out, specs = sys.argv[1], sys.argv[2:]
sources, budgets = [], []
for spec in specs:
    path, budget = spec.rsplit(":", 1)
    sources.append(open(path, "rb").read().splitlines(keepends=True))
    budgets.append(int(budget))
rounds = max(1, sum(budgets) // 65536)
pos = [0] * len(sources)
given = [0] * len(sources)
with open(out, "wb") as o:
    for r in range(1, rounds + 1):
        for i, lines in enumerate(sources):
            while given[i] < budgets[i] * r // rounds:
                line = lines[pos[i] % len(lines)]
                pos[i] += 1
                o.write(line)
                given[i] += len(line)
PY
}

cut_to() {  # $1: base text, $2: size in bytes, $3: output
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import sys
base, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
data = open(base, "rb").read()
with open(out, "wb") as o:
    written = 0
    while written < size:
        chunk = data[: size - written]
        if len(chunk) < len(data):          # cut at the last line end
            chunk = chunk[: chunk.rfind(b"\n") + 1]
            if not chunk:
                break
        o.write(chunk)
        written += len(chunk)
PY
}

MB=$((1 << 20))
interleave "$src/prose-base.txt" "$src/man-fr.txt:$((5 * MB))" "$src/man-de.txt:$((5 * MB))" \
  "$src/man-es.txt:$((2 * MB))" "$src/man-pl.txt:$((3 * MB))" "$src/words-american-english.txt:$MB" \
  "$src/words-french.txt:$MB" "$src/words-ngerman.txt:$MB"
interleave "$src/mixed-base.txt" "$src/man-ru.txt:$((2 * MB))" "$src/man-uk.txt:$MB" \
  "$src/man-el.txt:$((MB / 4))" "$src/words-el_GR.txt:$MB" "$src/man-vi.txt:$MB" \
  "$src/words-he_IL.txt:$((MB / 2))" "$src/words-ar.txt:$((MB / 2))" "$src/words-th_TH.txt:$((MB / 2))" \
  "$src/compose-math.txt:$((MB / 2))" "$src/man-en.txt:$((2 * MB))"

for kind in prose mixed; do
  for size in $sizes; do
    [ -s "$dir/$kind-${size}M.txt" ] || cut_to "$src/$kind-base.txt" $((size << 20)) "$dir/$kind-${size}M.txt"
  done
done

# Share of non-ASCII characters in each corpus (the larger ones repeat it).
/usr/bin/python3 - "$dir" $sizes <<'PY'
import sys, os
d = sys.argv[1]
for kind in ("prose", "mixed"):
    for size in sys.argv[2:]:
        if int(size) > 32:
            continue
        p = os.path.join(d, f"{kind}-{size}M.txt")
        t = open(p, encoding="utf-8").read()
        non = sum(1 for c in t if ord(c) > 127)
        print(f"{kind}-{size}M: {os.path.getsize(p)} bytes, {len(t)} characters, "
              f"{100 * non / len(t):.1f} % non-ASCII")
PY
