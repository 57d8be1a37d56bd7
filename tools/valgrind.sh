#!/usr/bin/env bash
# Runs the whole test suite under valgrind's memcheck and fails on any
# invalid read or write, use of uninitialised memory, bad free or definite
# leak. valgrind's own exit status is not trusted alone: its log is read too.
#
# Usage: tools/valgrind.sh [SOURCE_TREE]
#   SOURCE_TREE         package tree to build (default: this repository)
#   INKMORPH_PROOF_WORK work directory (default: a fresh temporary one)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "${1:-$here/..}" && pwd)
work=${INKMORPH_PROOF_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-valgrind.XXXXXX")}
rm -rf "$work/lib" "$work/valgrind.log"
mkdir -p "$work/lib"

# Build from a copy, so that no object file lands in the source tree. Debug
# information and light optimisation keep valgrind's stacks readable.
rsync -a --delete --exclude .git "$source_tree/" "$work/pkg/"
cat > "$work/Makevars" <<MAKEVARS
CFLAGS = -g -O1
CXXFLAGS = -g -O1
CXX17FLAGS = -g -O1
MAKEVARS
export R_MAKEVARS_USER="$work/Makevars"
# The TeX compile check takes minutes and exercises pdflatex, not our code.
export INKMORPH_SKIP_TEX=true

if ! R CMD INSTALL -l "$work/lib" "$work/pkg" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "valgrind: installing the package failed" >&2
  exit 1
fi

# Exit status 99 marks valgrind's own findings, apart from a test failure.
valgrind="valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes"
valgrind+=" --leak-check=full --errors-for-leak-kinds=definite"
valgrind+=" --show-leak-kinds=definite --log-file=$work/valgrind.log"

set +e
(cd "$work/pkg" && R_LIBS="$work/lib" R -d "$valgrind" --vanilla --no-echo -f tools/run-tests.R) 2>&1 |
  tee "$work/tests.log"
status=${PIPESTATUS[0]}
set -e

# The findings that count, as memcheck words them.
findings='Invalid (read|write|free)|Mismatched free|uninitialised|Source and destination overlap'
findings+='|are definitely lost in loss record|Process terminating with default action'
if [ ! -s "$work/valgrind.log" ]; then
  echo "valgrind: no valgrind log was written; did valgrind run?" >&2
  exit 1
fi
errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$work/valgrind.log" | tail -n 1)
if [ -z "$errors" ]; then
  echo "valgrind: the log has no error summary; the run did not finish" >&2
  exit 1
fi
if [ "$errors" -ne 0 ] || grep -qE "$findings" "$work/valgrind.log"; then
  # Print each finding with the stack below it.
  awk -v pattern="$findings" '
    $0 ~ pattern { show = 1 }
    show { print }
    /^==[0-9]+== $/ { show = 0 }
  ' "$work/valgrind.log" >&2
  echo "valgrind: FAILED, $errors errors (log $work/valgrind.log)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "valgrind: FAILED, the test suite ended with status $status (log $work/valgrind.log)" >&2
  exit 1
fi
echo "valgrind: passed, 0 errors and no definite leak (log $work/valgrind.log)"
