#!/usr/bin/env bash
# Proves that the compiler guards the table: a copy of src/ with one fault
# planted in src/core/table/latex_rows.h must fail to compile, with the
# diagnostic that names the fault; the real table must compile. The faults:
# two keys swapped, a key duplicated, a key outside its block's range, and
# two blocks whose declared ranges overlap. Run from the package root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-g++}
rows="core/table/latex_rows.h"

compile() {  # $1: src dir
  "$cxx" -std=c++17 -fsyntax-only -I"$1" "$1/core/table/latex_table.cpp" 2>"$work/log"
}

# $1: name of the fault, $2: sed script that plants it, $3: the diagnostic
# that must name it.
refused() {
  local dir="$work/$1"
  cp -r "$root/src" "$dir"
  sed -i "$2" "$dir/$rows"
  if cmp -s "$root/src/$rows" "$dir/$rows"; then echo "FAIL: planting '$1' changed nothing"; exit 1; fi
  if compile "$dir"; then echo "FAIL: $1 compiled"; exit 1; fi
  grep -q "$3" "$work/log" || { cat "$work/log"; echo "FAIL: wrong diagnostic for $1"; exit 1; }
}

cp -r "$root/src" "$work/good"
compile "$work/good" || { cat "$work/log"; echo "FAIL: the real table does not compile"; exit 1; }

first=$(grep -n '^    {0x' "$root/src/$rows" | sed -n 2p | cut -d: -f1)
refused "swapped keys" "${first}{h;d};$((first + 1))G" "strictly ascending"
refused "a duplicate key" "${first}p" "strictly ascending"

# The last Cyrillic row (U+04FF) keyed one past the block's end: still in
# ascending order, before the first Armenian key, but outside Cyrillic.
last_cyrillic=$(grep -n 'B::Cyrillic, [TM]},$' "$root/src/$rows" | tail -1 | cut -d: -f1)
refused "a key outside its block" "${last_cyrillic}s/{0x04FF,/{0x0500,/" "in its block's declared range"

# Latin-1 Supplement declared from U+0070, inside Basic Latin: every row
# still lies in its block's range, but the ranges overlap.
refused "overlapping blocks" 's/{"Latin-1 Supplement", 0x0080,/{"Latin-1 Supplement", 0x0070,/' \
  "without overlapping"

echo "table guards: swapped and duplicated keys, a key outside its block and overlapping blocks are refused by the compiler"
