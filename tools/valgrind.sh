#!/usr/bin/env bash
# Runs the test suite under valgrind's memcheck and fails on any invalid
# read or write, use of uninitialised memory, bad free or definite leak.
# valgrind's own exit status is not trusted alone: its log is read too.
#
# A few test files are left out (see memcheck_skips below): their time
# under memcheck goes to R itself, to other packages or to pdfLaTeX, and the
# native code they reach is reached by the files that run. The sanitizer
# run still runs every file.
#
# A few R processes run under valgrind, one per core, sharing the test files
# through a queue: starting R and testthat under valgrind costs half a
# minute, paid once per process rather than once per file. Where an
# uninitialised value comes from is not tracked by default (it makes
# memcheck several times slower and finds nothing more); set
# VALGRIND_TRACK_ORIGINS=yes to see it when a run reports one.
#
# Usage: tools/valgrind.sh [SOURCE_TREE]
#   SOURCE_TREE            package tree whose tests run (default: this repository)
#   INKMORPH_LIB           a library where inkmorph is installed already, built
#                          with -g (Debian's R builds with -g -O2); default:
#                          build the source tree with -g -O2 into the work directory
#   INKMORPH_PROOF_WORK    work directory (default: a fresh temporary one)
#   VALGRIND_JOBS          R processes at once (default: the number of cores)
#   VALGRIND_TRACK_ORIGINS yes to track the origins of uninitialised values
#   VALGRIND_ALL_FILES     yes to run every test file, the skipped ones too
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "${1:-$here/..}" && pwd)
work=${INKMORPH_PROOF_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-valgrind.XXXXXX")}
rm -rf "$work/lib"
mkdir -p "$work/lib"

# The tests run from a copy, so that nothing lands in the source tree.
rsync -a --delete --exclude .git --exclude "*.o" --exclude "*.so" "$source_tree/" "$work/pkg/"
# The TeX compile check takes minutes and exercises pdflatex, not our code.
export INKMORPH_SKIP_TEX=true
# The tests that skip on CRAN stay skipped: the TeX sweeps, and one whose
# work is in a child process, which memcheck does not follow.
export NOT_CRAN=false

if [ -n "${INKMORPH_LIB:-}" ]; then
  lib=$(cd "$INKMORPH_LIB" && pwd)
  [ -f "$lib/inkmorph/DESCRIPTION" ] || { echo "valgrind: no inkmorph in $lib" >&2; exit 1; }
else
  # With debug information and the usual -O2: at -O1 libstdc++ template
  # instances stay out of line, exported as weak symbols, and the test of
  # the library's exports would fail for a reason that is not ours.
  lib="$work/lib"
  cat > "$work/Makevars" <<MAKEVARS
CFLAGS = -g -O2
CXXFLAGS = -g -O2
CXX17FLAGS = -g -O2
MAKEVARS
  if ! R_MAKEVARS_USER="$work/Makevars" R CMD INSTALL --preclean -l "$lib" "$work/pkg" > "$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "valgrind: installing the package failed" >&2
    exit 1
  fi
fi
# Without debug information memcheck's reports name no line.
so="$lib/inkmorph/libs/inkmorph.so"
if ! readelf -S "$so" 2>/dev/null | grep -q '\.debug_info'; then
  echo "valgrind: $so has no debug information" >&2
  exit 1
fi

# Exit status 99 marks valgrind's own findings, apart from a test failure.
valgrind="valgrind --tool=memcheck --error-exitcode=99 --track-origins=${VALGRIND_TRACK_ORIGINS:-no}"
valgrind+=" --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite"
valgrind+=" --suppressions=$here/valgrind-r.supp"

# The files memcheck skips. A coverage build of the native code, each file
# run alone, showed that the files that do run reach every line these reach
# but for a math accent's closing brace in latex_rendering() and one type
# error of its entry point (run under the sanitizers all the same).
memcheck_skips=(
  test-gctorture.R        # R's collector at every allocation: minutes of R under
                          # memcheck; the sanitizer run catches a freed object's use
  test-knitr.R            # knitr, rmarkdown and pandoc
  test-support-package.R  # pdfLaTeX documents, and latex_requirements() in R
  test-compile-check.R    # the compile check's R helpers and pdfLaTeX
  test-data-frames.R      # data frame methods in R, kable and xtable
  test-table-symbols.R    # the table's rows compared in R
  test-corpus-typesets.R  # pdfLaTeX only
  test-readback.R         # pdfLaTeX and pdftotext, and R's normalisation
)
skipped() {  # test file
  local name
  name=$(basename "$1")
  [ "${VALGRIND_ALL_FILES:-no}" != yes ] || return 1
  for skip in "${memcheck_skips[@]}"; do [ "$skip" != "$name" ] || return 0; done
  return 1
}

# The queue: one entry per test file, the largest files first so that a
# long one does not start last.
logs="$work/logs"
queue="$work/queue"
rm -rf "$logs" "$queue"
mkdir -p "$logs" "$queue"
n=0
while read -r _ test_file; do
  if skipped "$test_file"; then
    echo "valgrind: not run under memcheck: $(basename "$test_file")"
    continue
  fi
  n=$((n + 1))
  printf '%s\n' "$test_file" > "$queue/$(printf '%03d' "$n")-$(basename "$test_file")"
done < <(for f in "$work"/pkg/tests/testthat/test-*.R; do echo "$(wc -c < "$f") $f"; done | sort -rn)
[ "$n" -gt 0 ] || { echo "valgrind: no test files" >&2; exit 1; }

jobs=${VALGRIND_JOBS:-$(nproc)}
[ "$jobs" -le "$n" ] || jobs=$n
pids=()
for worker in $(seq 1 "$jobs"); do
  (cd "$work/pkg" && R_LIBS="$lib" R -d "$valgrind --log-file=$logs/worker-$worker.valgrind" \
    --vanilla --no-echo -f "$here/run-test-file.R" --args --queue "$queue" > "$logs/worker-$worker.out" 2>&1
   echo $? > "$logs/worker-$worker.status") &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# The findings that count, as memcheck words them.
findings='Invalid (read|write|free)|Mismatched free|uninitialised|Source and destination overlap'
findings+='|are definitely lost in loss record|Process terminating with default action'
failed=0
left=$(find "$queue" -name '*.R' | wc -l)
if [ "$left" -ne 0 ]; then
  echo "valgrind: $left test files were never run" >&2
  failed=1
fi
for worker in $(seq 1 "$jobs"); do
  name=worker-$worker
  log="$logs/$name.valgrind"
  status=$(cat "$logs/$name.status" 2>/dev/null || echo missing)
  grep -E '^test-.*\.R: [0-9]+ passed' "$logs/$name.out" || true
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
    echo "valgrind: $name: $errors errors (log $log; its test files:" \
      "$(grep -oE '^test-[^:]*\.R' "$logs/$name.out" | tr '\n' ' '))" >&2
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
