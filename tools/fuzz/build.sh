#!/usr/bin/env bash
# Builds the checks of the R-free core with clang: the exhaustive lookup and
# decoding check, and the libFuzzer targets, all under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
# Usage: tools/fuzz/build.sh OUTPUT_DIR [SOURCE_TREE]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: build.sh OUTPUT_DIR [SOURCE_TREE]}
src=$(cd "${2:-$here/../..}" && pwd)/src
mkdir -p "$out"
cxx=${CLANGXX:-clang++-14}

flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=undefined
       -I"$src" -I"$here")
core=("$src/core/utf8/locale_text.cpp" "$src/core/utf8/utf8.cpp" "$src/core/table/latex_table.cpp")

"$cxx" "${flags[@]}" -O2 -pthread -fsanitize=address,undefined \
  "$here/check_lookup.cpp" "${core[@]}" -o "$out/check_lookup"
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined \
  "$here/fuzz_first_char.cpp" "${core[@]}" -o "$out/fuzz_first_char"
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined \
  "$here/fuzz_convert.cpp" "$src/core/convert/stream_converter.cpp" "$src/core/utf8/utf8.cpp" \
  "$src/core/table/latex_table.cpp" -o "$out/fuzz_convert"
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined \
  "$here/fuzz_output_file.cpp" "$src/core/files/output_file.cpp" -o "$out/fuzz_output_file"
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined \
  "$here/fuzz_unmapped.cpp" "$src/core/convert/unmapped_scan.cpp" "$src/core/utf8/utf8.cpp" \
  "$src/core/table/latex_table.cpp" -o "$out/fuzz_unmapped"
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined \
  "$here/fuzz_classify.cpp" "${core[@]}" -o "$out/fuzz_classify"
