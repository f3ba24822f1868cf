#!/usr/bin/env bash
# Runs real libFuzzer campaigns with clang:
#
#   ./fuzz.sh [-s seconds | -t total-seconds] [-j jobs] [target ...]
#
# The targets are the names of fuzz/<target>_fuzz.cpp (all of them when none
# is named). Each runs for -s seconds (default 60), or, with -t, for an equal
# share of the total (at least 10 s each), so that a pass over many targets
# fits a given time. -j runs that many fuzzing processes per target.
#
# Each target starts from its corpus in tests/data/fuzz/<target>/. What a run
# finds that reaches new code is merged back into that folder (libFuzzer's
# -merge=1, so only inputs that add coverage are kept), and every finding is
# written there (crash-, leak- or oom-<hash>; timeout-<hash> for an input that
# ran longer than 60 s, slow-unit-<hash> for one that took 5 s or more), so
# that the normal test build replays them from then on. The script lists each
# finding and ends with status 1 when a run found any.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

usage() {
  echo "usage: $0 [-s seconds | -t total-seconds] [-j jobs] [target ...]" >&2
  exit 2
}
seconds=60
total=""
jobs=1
# Seconds after which one input counts as slow, and as hung.
slow_unit=5
unit_timeout=60
while getopts "s:t:j:h" opt; do
  case "$opt" in
    s) seconds=$OPTARG ;;
    t) total=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
for n in "$seconds" "$jobs" ${total:+"$total"}; do
  [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -gt 0 ] || usage
done

targets=()
if [ $# -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
else
  for target in "$@"; do
    [ -f "fuzz/${target}_fuzz.cpp" ] || { echo "no fuzz target named $target" >&2; exit 2; }
    targets+=("${target}_fuzz")
  done
fi
if [ -n "$total" ]; then
  seconds=$((total / ${#targets[@]}))
  [ "$seconds" -ge 10 ] || seconds=10
fi

./scripts/install-deps.sh
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_SANITIZE=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The same sanitizer settings as the tests, so that a leak inside a system
# library (fontconfig's cache at exit) is not taken for a crash.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen

found=0
for name in "${targets[@]}"; do
  target=${name%_fuzz}
  program="$build/bin/$name"
  corpus="$here/tests/data/fuzz/$target"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  marker="$work.started"
  touch "$marker"
  echo "== $target for ${seconds}s"
  parallel=()
  [ "$jobs" -le 1 ] || parallel=(-jobs="$jobs" -workers="$jobs")
  # One allocation above 1 GiB is a size believed from the input, as in the
  # tests' replay of the corpus.
  "$program" -max_total_time="$seconds" "${parallel[@]}" -print_final_stats=1 -malloc_limit_mb=1024 \
    -report_slow_units="$slow_unit" -timeout="$unit_timeout" \
    -artifact_prefix="$corpus/" "$work" "$corpus" >"$work.log" 2>&1 || true
  grep -h -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==.*ERROR|SUMMARY|Slowest unit)" \
    "$work.log" fuzz-*.log 2>/dev/null || true
  rm -f fuzz-*.log
  # Keep what reached new code; the corpus stays small because only inputs
  # that add coverage are taken over.
  "$program" -merge=1 -timeout="$unit_timeout" "$corpus" "$work" >/dev/null 2>&1 || true
  "$here/scripts/fuzz_findings.sh" "$corpus" "$marker" || found=1
  rm -rf "$work" "$work.log" "$marker"
done
exit "$found"
