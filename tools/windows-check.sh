#!/usr/bin/env bash
# Proves what this machine can prove of the package on Windows, with the
# MinGW-w64 cross compiler that Rtools also uses and Wine to run what it
# builds:
# - every file of src/core compiles for Windows (x86_64-w64-mingw32, -Wall
#   -Wextra -Werror), its Windows layer included, and every file of src/r
#   and src/init.cpp compiles for Windows against R's headers (syntax and
#   portability only: no R for Windows is at hand to link against);
# - under Wine, statically linked: the Windows file layer's cases
#   (tools/windows/check_file_layer.cpp: replace, failures that leave the
#   target, sharing violations, read-only targets, hard links, reserved
#   names, NUL and named pipes, non-ASCII and long paths, a file past
#   2 GiB through the worker threads), the exhaustive lookup check without
#   its C-library part, the exhaustive check of the run copy, and the fuzz
#   targets that need no sanitizer over the seed corpus;
# - every conversion of the fuzz seeds and the bench corpora, in every
#   setting of the rules, gives under Wine the same bytes and the same
#   failures as the native build (tools/windows/convert_every_setting.cpp),
#   with the calling thread alone and, for the corpora, with worker threads.
#
# Usage: tools/windows-check.sh [SOURCE_TREE]
#   MINGW_CXX   the cross compiler (default x86_64-w64-mingw32-g++-posix)
#   WINE        the Wine loader (default wine, else /usr/lib/wine/wine64)
#   BIG_GIB     size of the large file case in GiB (default 2)
#   JOBS        compilations at once (default: the number of cores)
#   INKMORPH_BENCH_DIR  where bench/make-corpora.sh keeps the corpora
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tree=$(cd "${1:-$here/..}" && pwd)
src=$tree/src
cxxw=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
jobs=${JOBS:-$(nproc)}
big_gib=${BIG_GIB:-2}
wine=${WINE:-$(command -v wine || echo /usr/lib/wine/wine64)}
command -v "$cxxw" > /dev/null || { echo "windows-check: $cxxw is missing" >&2; exit 1; }
[ -x "$wine" ] || command -v "$wine" > /dev/null || { echo "windows-check: Wine is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A path of this machine as Wine's programs see it (drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
t0=$(date +%s)
took() { echo "windows-check: $1 in $(( $(date +%s) - t0 )) s"; t0=$(date +%s); }

# Wine's prefix is made once, beside the compilations.
"$wine" wineboot --init > "$work/wineboot.log" 2>&1 &
wineboot=$!

# ---- Compilation ------------------------------------------------------------
mapfile -t core < <(find "$src/core" -name '*.cpp' | sort)
compile() {  # compiler, object directory, source, flags...
  local cxx=$1 dir=$2 file=$3 name
  shift 3
  name=${file#"$src"/}
  "$cxx" -std=c++17 -O2 -I"$src" "$@" -c "$file" -o "$dir/${name//\//_}.o"
}
export -f compile
export src
mkdir -p "$work/win" "$work/native" "$work/bin"
printf '%s\0' "${core[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'compile "$@"' _ "$cxxw" "$work/win" {} -Wall -Wextra -Werror
printf '%s\0' "${core[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'compile "$@"' _ "${CXX:-g++}" "$work/native" {}
took "compiled the ${#core[@]} core files for Windows (-Wall -Wextra -Werror) and natively"

# src/r against R's headers, for Windows: syntax and portability.
r_include=$(R CMD config --cppflags)
r_files=("$src"/init.cpp "$src"/r/*.cpp)
printf '%s\0' "${r_files[@]}" | xargs -0 -P "$jobs" -I{} "$cxxw" -std=c++17 -Wall -pedantic -Werror -fsyntax-only \
  -I"$src" $r_include {}
took "compiled the ${#r_files[@]} files of src/r and src/init.cpp for Windows against R's headers (-fsyntax-only)"

static=(-static -static-libgcc -static-libstdc++)
link_win() {  # program, sources and flags...
  local program=$1
  shift
  "$cxxw" -std=c++17 -O2 -I"$src" -I"$tree/tools/fuzz" "$@" "$work"/win/*.o "${static[@]}" -ladvapi32 \
    -o "$work/bin/$program.exe"
}
link_win check_file_layer "$here/windows/check_file_layer.cpp" &
link_win convert_every_setting "$here/windows/convert_every_setting.cpp" &
link_win check_lookup -DCHECK_LOOKUP_WITHOUT_C_UTF8 "$here/fuzz/check_lookup.cpp" &
link_win check_byte_scan "$here/fuzz/check_byte_scan.cpp" &
# The fuzz targets that prove nothing under a sanitizer of their own (the
# converter's targets need AddressSanitizer, which MinGW-w64 lacks, and the
# output file's target is POSIX) and need no UTF-8 locale of the C library.
fuzz_targets=(fuzz_unmapped)
for target in "${fuzz_targets[@]}"; do
  initialize=()
  grep -q LLVMFuzzerInitialize "$here/fuzz/$target.cpp" && initialize=(-DHAS_FUZZER_INITIALIZE)
  link_win "$target" "${initialize[@]}" "$here/fuzz/$target.cpp" "$here/windows/fuzz_seeds_main.cpp" &
done
"${CXX:-g++}" -std=c++17 -O2 -I"$src" "$here/windows/convert_every_setting.cpp" "$work"/native/*.o -pthread \
  -o "$work/bin/convert_every_setting" &
status=0
for job in $(jobs -p); do
  [ "$job" = "$wineboot" ] && continue
  wait "$job" || status=1
done
[ $status -eq 0 ] || { echo "windows-check: a link failed" >&2; exit 1; }
took "linked the checks, static (${static[*]})"
wait "$wineboot" || { cat "$work/wineboot.log" >&2; echo "windows-check: Wine does not start" >&2; exit 1; }
took "made Wine's prefix"

# ---- Under Wine -------------------------------------------------------------
failed=0
mkdir -p "$work/files"
if ! "$wine" "$work/bin/check_file_layer.exe" "$(winpath "$work/files")" "$big_gib" | tr -d '\r'; then
  failed=1
fi
rm -rf "$work/files"
took "the Windows file layer's cases"

run_wine() {  # log name, program, arguments...
  local log=$1
  shift
  if "$wine" "$@" > "$work/$log.log" 2>&1; then
    tr -d '\r' < "$work/$log.log" | tail -n 3
  else
    tr -d '\r' < "$work/$log.log" | tail -n 20
    echo "windows-check: $log FAILED"
    return 1
  fi
}
seeds=()
for seed in "$tree"/tools/fuzz/corpus/*; do seeds+=("$(winpath "$seed")"); done
run_wine check_lookup "$work/bin/check_lookup.exe" || failed=1
took "check_lookup"
run_wine check_byte_scan "$work/bin/check_byte_scan.exe" || failed=1
took "check_byte_scan"
for target in "${fuzz_targets[@]}"; do
  run_wine "$target" "$work/bin/$target.exe" "${seeds[@]}" || failed=1
done
took "fuzz targets over the ${#seeds[@]} seeds"

# ---- The same bytes as the native build -------------------------------------
corpora=${INKMORPH_BENCH_DIR:-$work/corpora}
INKMORPH_BENCH_SIZES=1 bash "$tree/bench/make-corpora.sh" "$corpora" > "$work/corpora.log" 2>&1 ||
  { cat "$work/corpora.log" >&2; echo "windows-check: no bench corpora" >&2; exit 1; }
corpus_files=("$corpora"/prose-1M.txt "$corpora"/mixed-1M.txt)
for file in "${corpus_files[@]}"; do [ -f "$file" ] || { echo "windows-check: $file is missing" >&2; exit 1; }; done
wine_corpora=()
for file in "${corpus_files[@]}"; do wine_corpora+=("$(winpath "$file")"); done
mkdir -p "$work/out-native" "$work/out-wine"
identical() {  # label, threads, native files, Windows files (split at --)
  local label=$1 threads=$2
  shift 2
  local native=() windows=()
  while [ "$1" != -- ]; do native+=("$1"); shift; done
  shift
  windows=("$@")
  "$work/bin/convert_every_setting" "$work/out-native" "$threads" "${native[@]}" > "$work/$label-native.txt" || return 1
  "$wine" "$work/bin/convert_every_setting.exe" "$(winpath "$work/out-wine")" "$threads" "${windows[@]}" |
    tr -d '\r' > "$work/$label-wine.txt" || return 1
  if cmp -s "$work/$label-native.txt" "$work/$label-wine.txt"; then
    echo "windows-check: $label: $(wc -l < "$work/$label-native.txt") conversions, the same outcomes and bytes under Wine" \
      "($(awk '{print $3}' "$work/$label-native.txt" | sort | uniq -c | awk '{printf "%s%s %s", sep, $1, $2; sep=", "}'))"
  else
    diff "$work/$label-native.txt" "$work/$label-wine.txt" | head -n 20
    echo "windows-check: $label: the conversions under Wine DIFFER from the native ones"
    return 1
  fi
}
identical "fuzz seeds, calling thread" 0 "$tree"/tools/fuzz/corpus/* -- "${seeds[@]}" || failed=1
identical "bench corpora, calling thread" 0 "${corpus_files[@]}" -- "${wine_corpora[@]}" || failed=1
identical "bench corpora, 2 worker threads" 2 "${corpus_files[@]}" -- "${wine_corpora[@]}" || failed=1
took "byte identity with the native build"

wineserver -k 2> /dev/null || true
if [ $failed -ne 0 ]; then
  echo "windows-check: FAILED" >&2
  exit 1
fi
echo "windows-check: passed"
