#!/usr/bin/env bash
# Runs real libFuzzer campaigns with clang: ./fuzz.sh [target] [seconds] [jobs].
#
# Each target starts from its corpus in tests/data/fuzz/<target>/. What a run
# finds that reaches new code is merged back into that folder (libFuzzer's
# -merge=1, so only inputs that add coverage are kept), and every crash is
# written there as crash-<hash>, so that the normal test build replays both
# from then on. The script ends with status 1 when a run found a crash.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
./scripts/install-deps.sh

only=${1:-}
seconds=${2:-60}
jobs=${3:-1}
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_SANITIZE=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
targets=()
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  [ -z "$only" ] || [ "$only" = "${name%_fuzz}" ] || continue
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz target named $only"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The same sanitizer settings as the tests, so that a leak inside a system
# library (fontconfig's cache at exit) is not taken for a crash.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen

crashed=0
for name in "${targets[@]}"; do
  target=${name%_fuzz}
  program="$build/bin/$name"
  corpus="$here/tests/data/fuzz/$target"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  before=$(find "$corpus" -maxdepth 1 -name 'crash-*' | wc -l)
  echo "== $target for ${seconds}s"
  parallel=()
  [ "$jobs" -le 1 ] || parallel=(-jobs="$jobs" -workers="$jobs")
  # One allocation above 1 GiB is a size believed from the input, as in the
  # tests' replay of the corpus.
  "$program" -max_total_time="$seconds" "${parallel[@]}" -print_final_stats=1 -malloc_limit_mb=1024 \
    -artifact_prefix="$corpus/" "$work" "$corpus" >"$work.log" 2>&1 || true
  grep -h -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)" "$work.log" fuzz-*.log 2>/dev/null || true
  rm -f fuzz-*.log
  # Keep what reached new code; the corpus stays small because only inputs
  # that add coverage are taken over.
  "$program" -merge=1 "$corpus" "$work" >/dev/null 2>&1 || true
  rm -rf "$work" "$work.log"
  after=$(find "$corpus" -maxdepth 1 -name 'crash-*' | wc -l)
  if [ "$after" -gt "$before" ]; then
    echo "   $((after - before)) new crash input(s) in $corpus"
    crashed=1
  fi
done
exit "$crashed"
