#!/usr/bin/env bash
# Builds inkmorph with gcc's AddressSanitizer and UndefinedBehaviorSanitizer
# into a private library and runs the whole test suite under them. Fails when
# a test fails or when a sanitizer reports anything, in the R process that
# runs the tests or in any process it starts.
#
# Usage: tools/sanitize.sh [SOURCE_TREE]
#   SOURCE_TREE         package tree to build (default: this repository)
#   INKMORPH_PROOF_WORK work directory (default: a fresh temporary one)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "${1:-$here/..}" && pwd)
work=${INKMORPH_PROOF_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-sanitize.XXXXXX")}
reports="$work/reports"
rm -rf "$work/lib" "$reports"
mkdir -p "$work/lib" "$reports"

# Build from a copy, so that no object file lands in the source tree.
rsync -a --delete --exclude .git --exclude "*.o" --exclude "*.so" "$source_tree/" "$work/pkg/"

# -O2 as in a normal build. The instrumented code still keeps some inline
# functions of libstdc++'s templates out of line (a std::string
# constructor), which the library would export as weak symbols, and the
# test of the library's exports would fail for a reason that is not ours:
# inline functions are hidden in this build.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cat > "$work/Makevars" <<MAKEVARS
CC = gcc $flags
CXX = g++ $flags -fvisibility-inlines-hidden
CXX17 = g++ $flags -fvisibility-inlines-hidden
CFLAGS = -g -O2
CXXFLAGS = -g -O2
CXX17FLAGS = -g -O2
MAKEVARS
export R_MAKEVARS_USER="$work/Makevars"

# Debian's R is not instrumented, so the sanitizer runtimes must be loaded
# before anything else, when installing (R loads the package to check it)
# and when testing. AddressSanitizer writes its reports to files, so that
# those of child processes (callr, processx) are not lost in captured
# output; UndefinedBehaviorSanitizer prints to stderr and aborts the process.
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
export LD_PRELOAD
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/ubsan"
# The TeX compile check takes minutes and exercises pdflatex, not our code.
export INKMORPH_SKIP_TEX=true
# The tests that skip on CRAN stay skipped: besides the TeX sweeps, one
# runs R under `ulimit -v`, where AddressSanitizer cannot map its shadow
# memory.
export NOT_CRAN=false

status=0
R CMD INSTALL --preclean -l "$work/lib" "$work/pkg" > "$work/install.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/install.log"
  echo "sanitize: installing the instrumented build failed (status $status)" >&2
  exit 1
fi

# A build that silently lost the flags would prove nothing.
nm -D "$work/lib/inkmorph/libs/inkmorph.so" > "$work/symbols.txt"
if ! grep -q '__asan_report' "$work/symbols.txt"; then
  echo "sanitize: inkmorph.so is not instrumented with AddressSanitizer" >&2
  exit 1
fi
if ! grep -q '__ubsan_handle' "$work/symbols.txt"; then
  echo "sanitize: inkmorph.so is not instrumented with UndefinedBehaviorSanitizer" >&2
  exit 1
fi

set +e
(cd "$work/pkg" && R_LIBS="$work/lib" Rscript --vanilla tools/run-tests.R) 2>&1 | tee "$work/tests.log"
status=${PIPESTATUS[0]}
set -e

found=0
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  found=1
  echo "---- sanitizer report $report" >&2
  cat "$report" >&2
done
if grep -qE 'runtime error|ERROR: AddressSanitizer|SUMMARY: (Address|UndefinedBehavior)Sanitizer' "$work/tests.log"; then
  found=1
fi

if [ "$found" -ne 0 ]; then
  echo "sanitize: FAILED, sanitizer reports above (work directory $work)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "sanitize: FAILED, the test suite ended with status $status (work directory $work)" >&2
  exit 1
fi
echo "sanitize: passed, no sanitizer report (work directory $work)"
