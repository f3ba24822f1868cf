#!/usr/bin/env bash
# Lists what a fuzzing run left in a corpus folder since a marker file was
# made: the inputs that crashed, leaked, ran out of memory, timed out or ran
# slowly (libFuzzer's crash-, leak-, oom-, timeout- and slow-unit- files).
#
#   scripts/fuzz_findings.sh <corpus> <marker>
#
# One line a kind found, with the files; the status is 1 when anything was
# found, 0 otherwise.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <corpus> <marker>" >&2; exit 2; }
corpus=$1
marker=$2

found=0
for kind in crash leak oom timeout slow-unit; do
  mapfile -t files < <(find "$corpus" -maxdepth 1 -type f -name "$kind-*" -newer "$marker" | sort)
  [ "${#files[@]}" -gt 0 ] || continue
  case "$kind" in
    crash) what="crash input(s)" ;;
    leak) what="leaking input(s)" ;;
    oom) what="input(s) that ran out of memory" ;;
    timeout) what="input(s) that timed out" ;;
    slow-unit) what="slow input(s)" ;;
  esac
  echo "   ${#files[@]} new $what in $corpus:"
  printf '     %s\n' "${files[@]##*/}"
  found=1
done
exit "$found"
