#!/usr/bin/env bash
# Runs the whole test suite under valgrind's memcheck and fails on any
# invalid read or write, use of uninitialised memory, bad free or definite
# leak. valgrind's own exit status is not trusted alone: its log is read too.
#
# Usage: tools/valgrind.sh [SOURCE_TREE]
#   SOURCE_TREE         package tree to build (default: this repository)
#   INKMORPH_PROOF_WORK work directory (default: a fresh temporary one)
#   VALGRIND_JOBS       test files run at once (default: the number of cores)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "${1:-$here/..}" && pwd)
work=${INKMORPH_PROOF_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-valgrind.XXXXXX")}
rm -rf "$work/lib"
mkdir -p "$work/lib"

# Build from a copy, so that no object file lands in the source tree. With
# debug information and the usual -O2: at -O1 libstdc++ template instances
# stay out of line, exported as weak symbols, and the test of the library's
# exports would fail for a reason that is not ours.
rsync -a --delete --exclude .git --exclude "*.o" --exclude "*.so" "$source_tree/" "$work/pkg/"
cat > "$work/Makevars" <<MAKEVARS
CFLAGS = -g -O2
CXXFLAGS = -g -O2
CXX17FLAGS = -g -O2
MAKEVARS
export R_MAKEVARS_USER="$work/Makevars"
# The TeX compile check takes minutes and exercises pdflatex, not our code.
export INKMORPH_SKIP_TEX=true

if ! R CMD INSTALL --preclean -l "$work/lib" "$work/pkg" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "valgrind: installing the package failed" >&2
  exit 1
fi

# Exit status 99 marks valgrind's own findings, apart from a test failure.
valgrind="valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes"
valgrind+=" --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite"
valgrind+=" --suppressions=$here/valgrind-r.supp"

# One R process under valgrind per test file, as many at once as there are
# cores: the slowest file, not the sum, sets the time.
logs="$work/logs"
rm -rf "$logs"
mkdir -p "$logs"
run_file() {  # test file
  local name
  name=$(basename "$1" .R)
  (cd "$work/pkg" && R_LIBS="$work/lib" R -d "$valgrind --log-file=$logs/$name.valgrind" \
    --vanilla --no-echo -f "$here/run-test-file.R" --args "$1") > "$logs/$name.out" 2>&1
  echo $? > "$logs/$name.status"
}
export -f run_file
export work logs here valgrind
printf '%s\n' "$work"/pkg/tests/testthat/test-*.R |
  xargs -P "${VALGRIND_JOBS:-$(nproc)}" -I{} bash -c 'run_file "$1"' _ {}

# The findings that count, as memcheck words them.
findings='Invalid (read|write|free)|Mismatched free|uninitialised|Source and destination overlap'
findings+='|are definitely lost in loss record|Process terminating with default action'
failed=0
for test_file in "$work"/pkg/tests/testthat/test-*.R; do
  name=$(basename "$test_file" .R)
  log="$logs/$name.valgrind"
  status=$(cat "$logs/$name.status" 2>/dev/null || echo missing)
  grep -E "^$name.R: [0-9]+ passed" "$logs/$name.out" || true
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" 2>/dev/null | tail -n 1)
  if [ -z "$errors" ]; then
    cat "$logs/$name.out" >&2
    echo "valgrind: $name: the valgrind log has no error summary; the run did not finish" >&2
    failed=1
  elif [ "$errors" -ne 0 ] || grep -qE "$findings" "$log"; then
    # The first findings, each with the stack below it.
    awk -v pattern="$findings" '
      $0 ~ pattern { show = (++found <= 5) }
      show { print }
      /^==[0-9]+== $/ { show = 0 }
    ' "$log" >&2
    echo "valgrind: $name: $errors errors (log $log)" >&2
    failed=1
  elif [ "$status" != 0 ]; then
    cat "$logs/$name.out" >&2
    echo "valgrind: $name: the tests ended with status $status" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "valgrind: FAILED (logs in $logs)" >&2
  exit 1
fi
echo "valgrind: passed, 0 errors and no definite leak (logs in $logs)"
