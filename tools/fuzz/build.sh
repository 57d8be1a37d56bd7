#!/usr/bin/env bash
# Builds the checks of the R-free core with clang: the exhaustive lookup and
# decoding check, the exhaustive check of the run copy, and the libFuzzer targets, all under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
# Every source file of the core is compiled once per flavour and linked into
# every program (the linker keeps what each one uses), so that the build
# follows the core's files as they are added, renamed or merged. Only the
# core carries libFuzzer's coverage instrumentation: the harnesses and their
# reference models are not what is explored, and tracing their comparisons
# too slowed every run and fed the fuzzer features of the harness.
#
# Usage: tools/fuzz/build.sh OUTPUT_DIR [SOURCE_TREE]
#   CLANGXX  the compiler (default clang++-14)
#   JOBS     compilations at once (default: the number of cores)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: build.sh OUTPUT_DIR [SOURCE_TREE]}
src=$(cd "${2:-$here/../..}" && pwd)/src
mkdir -p "$out"
out=$(cd "$out" && pwd)
cxx=${CLANGXX:-clang++-14}
jobs=${JOBS:-$(nproc)}

common=(-std=c++17 -g -fno-omit-frame-pointer -fno-sanitize-recover=undefined -I"$src" -I"$here")
sanitizers=-fsanitize=address,undefined

mapfile -t core < <(find "$src/core" -name '*.cpp' | sort)
[ ${#core[@]} -gt 0 ] || { echo "fuzz build: no source files under $src/core" >&2; exit 1; }

# One compilation: object directory, source file, flags... The object is
# named after the file's path below src/ (or this folder), so that equal
# names in two folders do not collide.
compile_one() {
  local dir=$1 file=$2
  shift 2
  local name=${file#"$src"/}
  name=${name#"$here"/}
  "$cxx" "$@" -c "$file" -o "$dir/${name//\//_}.o"
}
export -f compile_one
export cxx src here

# Flavour name, flags...: compiles every core file into $out/obj-<name>/.
compile_core() {
  local dir=$out/obj-$1
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  printf '%s\0' "${core[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'compile_one "$@"' _ "$dir" {} "$@"
}
# The lookup check runs once over every code point: plain, optimised.
compile_core plain "${common[@]}" -O2 "$sanitizers"
# The fuzzed code: coverage for libFuzzer, -O1 for readable reports.
compile_core fuzz "${common[@]}" -O1 "$sanitizers" -fsanitize=fuzzer-no-link

# The harnesses: sanitized, without coverage; -fsanitize=fuzzer at the link
# brings in libFuzzer's main. Every fuzz_*.cpp here is a target.
mapfile -t targets < <(find "$here" -maxdepth 1 -name 'fuzz_*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
mkdir -p "$out/obj-harness"
for program in check_lookup check_byte_scan "${targets[@]}"; do
  compile_one "$out/obj-harness" "$here/$program.cpp" "${common[@]}" -O2 "$sanitizers" &
done
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
[ $status -eq 0 ] || exit 1
"$cxx" -pthread "$sanitizers" "$out/obj-harness/check_lookup.cpp.o" "$out"/obj-plain/*.o \
  -o "$out/check_lookup"
"$cxx" "$sanitizers" "$out/obj-harness/check_byte_scan.cpp.o" "$out"/obj-plain/*.o \
  -o "$out/check_byte_scan"
for target in "${targets[@]}"; do
  "$cxx" "$sanitizers" -fsanitize=fuzzer "$out/obj-harness/$target.cpp.o" "$out"/obj-fuzz/*.o \
    -o "$out/$target"
done
