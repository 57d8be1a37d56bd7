#!/usr/bin/env bash
# Proves that the core under src/core/ is plain C++17 that stands without R:
# - no file under src/core/ includes an R header (R.h, Rinternals.h,
#   Rmath.h, Rdefines.h, R_ext/..., Rcpp);
# - every source file and every header under src/core/ compiles on its own
#   with -Wall -Wextra -Werror and no include path but src/ (R's include
#   directory is not on it, so an R header that slipped past the search
#   would not be found);
# - the check itself bites: a copy of the core with an R include added to
#   one header fails both halves.
# Files are found by globbing, so files may be added, renamed or merged.
#
# Usage: tools/check-core.sh [SOURCE_TREE]
#   CXX   the compiler (default g++)
#   JOBS  compilations at once (default: the number of cores)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tree=$(cd "${1:-$here/..}" && pwd)
cxx=${CXX:-g++}
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-core.XXXXXX")
trap 'rm -rf "$work"' EXIT

r_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](R\.h|Rinternals\.h|Rmath\.h|Rdefines\.h|Rembedded\.h|Rinterface\.h|R_ext/|Rcpp)'

# src_dir: prints the core files that include an R header.
r_includers() {
  grep -rlE "$r_include" "$1/core" || true
}

# src_dir: compiles every core file alone; prints the failures' diagnostics.
compile_all() {
  local src=$1
  find "$src/core" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 -P "$jobs" -I{} sh -c '
      "$1" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$2" -x c++ "$3" > "$3.log" 2>&1 ||
        { echo "does not compile alone: ${3#$2/}"; cat "$3.log"; }
      rm -f "$3.log"' _ "$cxx" "$src" {}
}

# The check on a copy, so that the logs land outside the tree.
cp -r "$tree/src" "$work/src"
count=$(find "$work/src/core" \( -name '*.cpp' -o -name '*.h' \) | wc -l)
[ "$count" -gt 0 ] || { echo "check-core: no files under src/core" >&2; exit 1; }

failed=0
includers=$(r_includers "$work/src")
if [ -n "$includers" ]; then
  echo "check-core: these core files include R headers:" >&2
  echo "${includers//$work\/src\//}" >&2
  failed=1
fi
problems=$(compile_all "$work/src")
if [ -n "$problems" ]; then
  echo "$problems" >&2
  failed=1
fi
[ $failed -eq 0 ] || { echo "check-core: FAILED" >&2; exit 1; }

# The same check on a copy that includes Rinternals.h in one core header
# must fail on both counts, or it proves nothing.
cp -r "$tree/src" "$work/bad"
victim=$(grep -lE '^#include' $(find "$work/bad/core" -name '*.h' | sort) | head -n 1)
sed -i '0,/^#include/s//#include <Rinternals.h>\n#include/' "$victim"
grep -q 'Rinternals' "$victim" || { echo "check-core: could not plant an R include" >&2; exit 1; }
if [ -z "$(r_includers "$work/bad")" ]; then
  echo "check-core: FAILED, the search missed an R include" >&2
  exit 1
fi
if [ -z "$(compile_all "$work/bad")" ]; then
  echo "check-core: FAILED, a core file including Rinternals.h compiled without R's headers" >&2
  exit 1
fi

echo "check-core: $count files under src/core compile alone without R's headers, and none includes one"
