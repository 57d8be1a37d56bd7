#!/usr/bin/env bash
# Builds the core with ThreadSanitizer and runs tools/tsan/check_threads.cpp
# on it: the chunk pool, the file job with its reader thread and the
# threaded classification, each checked against one thread. Fails on a
# wrong answer or on any report of ThreadSanitizer.
#
# Usage: tools/tsan.sh [SOURCE_TREE]
#   CLANGXX  the compiler (default clang++-14)
#   JOBS     compilations at once (default: the number of cores)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "${1:-$here/..}" && pwd)/src
cxx=${CLANGXX:-clang++-14}
jobs=${JOBS:-$(nproc)}
if [ -n "${INKMORPH_PROOF_WORK:-}" ]; then
  work=$INKMORPH_PROOF_WORK
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-tsan.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/obj"

flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=thread -I"$src" -I"$here/tsan")
mapfile -t sources < <(find "$src/core" -name '*.cpp' | sort)
sources+=("$here/tsan/check_threads.cpp")
# One object per source, named after its path so that equal names in two
# folders do not collide.
compile_one() {
  local file=$1
  shift
  local name=${file#"$src"/}
  name=${name#"$here"/}
  "$cxx" "$@" -c "$file" -o "$work/obj/${name//\//_}.o"
}
export -f compile_one
export cxx src here work
printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'compile_one "$@"' _ {} "${flags[@]}"
"$cxx" -fsanitize=thread -pthread "$work"/obj/*.o -o "$work/check_threads"

mkdir -p "$work/files"
# halt_on_error: the first race fails the run, with its report.
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$work/check_threads" "$work/files"
