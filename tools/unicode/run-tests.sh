#!/bin/sh
# Builds the Unicode data checks with the system C++ compiler, without R,
# and runs them against the Unicode Character Database in UCD_DIR
# (default /usr/share/unicode, Debian's unicode-data package).
# Usage, from the package root: sh tools/unicode/run-tests.sh [UCD_DIR]
# Set SANITIZE=1 to build with AddressSanitizer and UBSan (slower).
set -eu
ucd=${1:-/usr/share/unicode}
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -f "$ucd/NormalizationTest.txt" ]; then
  normalization="$ucd/NormalizationTest.txt"
else
  bzcat "$ucd/NormalizationTest.txt.bz2" > "$work/NormalizationTest.txt"
  normalization="$work/NormalizationTest.txt"
fi
flags="-std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror"
if [ "${SANITIZE:-0}" = 1 ]; then flags="$flags -fsanitize=address,undefined -fno-sanitize-recover=all"; fi
"$cxx" $flags -Isrc \
  tools/unicode/test_unicode_data.cpp src/core/unicode/unicode_data.cpp -o "$work/test_unicode_data"
"$work/test_unicode_data" "$ucd" "$normalization"
