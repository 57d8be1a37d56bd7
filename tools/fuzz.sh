#!/usr/bin/env bash
# Runs the exhaustive lookup check once, then each libFuzzer target for a
# bounded time from the committed seed corpus. Fails on any disagreement,
# crash or sanitizer report; the input that caused it is kept in the work
# directory (copy it into tools/fuzz/corpus/ as crash-<name> once fixed).
#
# Usage: tools/fuzz.sh [SOURCE_TREE]
#   FUZZ_SECONDS        time per target (default 60)
#   INKMORPH_PROOF_WORK work directory (default: a fresh temporary one)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_tree=$(cd "${1:-$here/..}" && pwd)
seconds=${FUZZ_SECONDS:-60}
work=${INKMORPH_PROOF_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-fuzz.XXXXXX")}
mkdir -p "$work/bin" "$work/crashes"

t0=$(date +%s)
"$here/fuzz/build.sh" "$work/bin" "$source_tree"
echo "fuzz: built in $(( $(date +%s) - t0 )) s"
t0=$(date +%s)
"$work/bin/check_lookup"
echo "fuzz: check_lookup took $(( $(date +%s) - t0 )) s"

export UBSAN_OPTIONS="print_stacktrace=1"
for target in "$work"/bin/fuzz_*; do
  name=$(basename "$target")
  # The fuzzer adds what it finds to its first corpus directory: a copy, so
  # the committed seeds stay as they are.
  rm -rf "$work/corpus-$name"
  cp -r "$here/fuzz/corpus" "$work/corpus-$name"
  echo "fuzz: $name for $seconds s"
  if ! "$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$work/crashes/$name-" "$work/corpus-$name" > "$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    echo "fuzz: FAILED, $name; input kept in $work/crashes/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb' "$work/$name.log" || true
done
echo "fuzz: passed (work directory $work)"
