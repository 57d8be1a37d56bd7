#!/usr/bin/env bash
# Runs the exhaustive lookup check once, then the exhaustive run-copy check
# and each libFuzzer target for a bounded time from the committed seed
# corpus, as many of them at once as there are cores. Fails on any disagreement, crash or sanitizer report; the
# input that caused it is kept in the work directory (copy it into
# tools/fuzz/corpus/ as crash-<name> once fixed).
#
# Usage: tools/fuzz.sh [SOURCE_TREE]
#   FUZZ_SECONDS        time per target (default 60)
#   FUZZ_SECONDS_COVERED time of a target whose inputs the exhaustive checks
#                       already walk (default 10, at most FUZZ_SECONDS)
#   FUZZ_MAX_LEN        longest input (default 2048: the converter carries at
#                       most a character's bytes and a few flags from block to
#                       block, and the cut plans draw blocks of up to 575
#                       bytes, so longer inputs repeat what shorter ones show
#                       at a fraction of the executions)
#   FUZZ_JOBS           targets at once (default: the number of cores)
#   INKMORPH_PROOF_WORK work directory (default: a fresh temporary one)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "${1:-$here/..}" && pwd)
seconds=${FUZZ_SECONDS:-60}
# fuzz_first_char decodes a text's first character and looks it up: the
# lookup check does that for every scalar value (followed by nothing, by
# ASCII or by an invalid byte), every overlong form and surrogate, and the
# target's coverage stops growing within its first second. It gets a short
# run for the other byte sequences, not the flat time of the others.
covered_seconds=${FUZZ_SECONDS_COVERED:-10}
[ "$covered_seconds" -le "$seconds" ] || covered_seconds=$seconds
covered_targets=" fuzz_first_char "
max_len=${FUZZ_MAX_LEN:-2048}
work=${INKMORPH_PROOF_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-fuzz.XXXXXX")}
mkdir -p "$work/bin" "$work/crashes"

t0=$(date +%s)
"$here/fuzz/build.sh" "$work/bin" "$source_tree"
echo "fuzz: built in $(( $(date +%s) - t0 )) s"
t0=$(date +%s)
"$work/bin/check_lookup"
echo "fuzz: check_lookup took $(( $(date +%s) - t0 )) s"

export UBSAN_OPTIONS="print_stacktrace=1"
# The run-copy check uses one core: it takes a place among the fuzz
# targets rather than a turn of its own before them.
run_check() {  # check binary
  local check=$1 name t0
  name=$(basename "$check")
  t0=$(date +%s)
  if "$check" > "$work/$name.log" 2>&1; then
    echo 0 > "$work/$name.status"
  else
    echo 1 > "$work/$name.status"
  fi
  echo "fuzz: $name took $(( $(date +%s) - t0 )) s" >> "$work/$name.log"
}
run_target() {  # target binary
  local target=$1 name time=$seconds
  name=$(basename "$target")
  [[ $covered_targets != *" $name "* ]] || time=$covered_seconds
  # The fuzzer adds what it finds to its first corpus directory: a copy, so
  # the committed seeds stay as they are.
  rm -rf "$work/corpus-$name"
  cp -r "$here/fuzz/corpus" "$work/corpus-$name"
  if "$target" -max_total_time="$time" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$work/crashes/$name-" "$work/corpus-$name" > "$work/$name.log" 2>&1; then
    echo 0 > "$work/$name.status"
  else
    echo 1 > "$work/$name.status"
  fi
}
mapfile -t targets < <(printf '%s\n' "$work"/bin/fuzz_*)
jobs=${FUZZ_JOBS:-$(nproc)}
echo "fuzz: check_byte_scan and ${#targets[@]} targets for $seconds s each ($covered_seconds s for${covered_targets% }), $jobs at once"
running=0
for job in "$work/bin/check_byte_scan" "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  case $(basename "$job") in
    check_*) run_check "$job" & ;;
    *) run_target "$job" & ;;
  esac
  running=$((running + 1))
done
wait
failed=0
cat "$work/check_byte_scan.log"
if [ "$(cat "$work/check_byte_scan.status" 2>/dev/null)" != 0 ]; then
  echo "fuzz: FAILED, check_byte_scan" >&2
  failed=1
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ "$(cat "$work/$name.status" 2>/dev/null)" != 0 ]; then
    tail -n 60 "$work/$name.log" >&2
    echo "fuzz: FAILED, $name; input kept in $work/crashes/" >&2
    failed=1
    continue
  fi
  echo "fuzz: $name: $(grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/$name.log" |
    sed 's/^stat:://' | tr -s ' \n' ' ')"
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: passed (work directory $work)"
