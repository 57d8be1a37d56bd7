#!/usr/bin/env bash
# Proves that the compiler guards the table: a copy of src/ with two keys
# swapped, or with a duplicated key, must fail to compile; the real table
# must compile. Run from the package root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-g++}

compile() {  # $1: src dir
  "$cxx" -std=c++17 -fsyntax-only -I"$1" "$1/core/table/latex_table.cpp" 2>"$work/log"
}

cp -r "$root/src" "$work/good"
compile "$work/good" || { cat "$work/log"; echo "FAIL: the real table does not compile"; exit 1; }

rows="core/table/latex_rows.h"
first=$(grep -n '^    {0x' "$root/src/$rows" | sed -n 2p | cut -d: -f1)
second=$((first + 1))

cp -r "$root/src" "$work/swapped"
sed -i "${first}{h;d};${second}G" "$work/swapped/$rows"
if compile "$work/swapped"; then echo "FAIL: swapped keys compiled"; exit 1; fi
grep -q "strictly ascending" "$work/log" || { cat "$work/log"; echo "FAIL: wrong diagnostic for swapped keys"; exit 1; }

cp -r "$root/src" "$work/duplicate"
sed -i "${first}p" "$work/duplicate/$rows"
if compile "$work/duplicate"; then echo "FAIL: a duplicate key compiled"; exit 1; fi
grep -q "strictly ascending" "$work/log" || { cat "$work/log"; echo "FAIL: wrong diagnostic for a duplicate"; exit 1; }

echo "table guards: swapped and duplicated keys are refused by the compiler"
