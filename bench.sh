#!/usr/bin/env bash
# Builds the benchmarks with release flags and runs each one. Every benchmark
# prints its own result beside a baseline measured in the same run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
./scripts/install-deps.sh
build="$here/build-bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
for b in "$build"/bin/*_bench; do
  [ -x "$b" ] || continue
  if [ $# -gt 0 ] && [[ "$(basename "$b")" != *"$1"* ]]; then continue; fi
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
