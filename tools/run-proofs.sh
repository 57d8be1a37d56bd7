#!/usr/bin/env bash
# Proof under fault, run after the normal check: the test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the test suite under
# valgrind, the exhaustive lookup check and each libFuzzer target for a
# bounded time. Installs the tools from Debian when they are missing. Runs
# every step, prints how long each took, and fails if any step failed.
#
# Usage: bash tools/run-proofs.sh
#   FUZZ_SECONDS  time per fuzz target (default 60)
#   INKMORPH_LIB  a library where inkmorph is installed already, with debug
#                 information, for the valgrind run (default: it builds one)
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/inkmorph-proofs.XXXXXX")
trap 'rm -rf "$work"' EXIT
export FUZZ_SECONDS=${FUZZ_SECONDS:-60}
# The TeX compile check takes minutes and exercises pdflatex, not our code.
export INKMORPH_SKIP_TEX=true

# clang and its sanitizer and libFuzzer runtimes, valgrind, gcc's sanitizer
# runtimes (libasan8 and libubsan1 go with gcc 12).
packages=(clang-14 libclang-rt-14-dev valgrind libasan8 libubsan1 rsync)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "proofs: installing ${missing[*]}"
  if ! { apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null; }; then
    echo "proofs: FAILED, could not install ${missing[*]}" >&2
    exit 1
  fi
fi

failed=()
summary=()
step() {  # name, command...
  local name=$1
  shift
  local t0
  t0=$(date +%s)
  echo "== proofs: $name"
  if INKMORPH_PROOF_WORK="$work/$name" "$@"; then
    summary+=("$name: passed in $(( $(date +%s) - t0 )) s")
  else
    summary+=("$name: FAILED after $(( $(date +%s) - t0 )) s")
    failed+=("$name")
  fi
}

step sanitizers bash "$here/sanitize.sh" "$root"
step tsan bash "$here/tsan.sh" "$root"
step valgrind bash "$here/valgrind.sh" "$root"
step fuzz bash "$here/fuzz.sh" "$root"

echo "== proofs: summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "proofs: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "proofs: all passed"
