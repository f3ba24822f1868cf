#!/usr/bin/env bash
# The fuzz script's report of a run: every kind of finding libFuzzer writes
# into the corpus since the run began is listed and fails the run; findings
# from earlier runs and ordinary corpus inputs do not.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/fuzz_findings.sh"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

touch -d '2 hours ago' "$corpus/crash-old" "$corpus/slow-unit-old"
touch -d '1 hour ago' "$corpus/marker"
touch "$corpus/0123abcd" # an input merged in for its coverage
"$script" "$corpus" "$corpus/marker" >"$corpus/out" || fail "old findings reported: $(cat "$corpus/out")"
[ ! -s "$corpus/out" ] || fail "output without findings: $(cat "$corpus/out")"

for kind in crash leak oom timeout slow-unit; do
  touch "$corpus/$kind-new"
  if "$script" "$corpus" "$corpus/marker" >"$corpus/out"; then
    fail "$kind not reported"
  fi
  grep -q "$kind-new" "$corpus/out" || fail "$kind-new not named: $(cat "$corpus/out")"
  if grep -q -- "-old" "$corpus/out"; then
    fail "an old finding named: $(cat "$corpus/out")"
  fi
  rm "$corpus/$kind-new"
done
touch "$corpus/timeout-x"
"$script" "$corpus" "$corpus/marker" >"$corpus/out" || true
grep -q "timed out" "$corpus/out" || fail "a time-out is not called one: $(cat "$corpus/out")"
echo "ok"
