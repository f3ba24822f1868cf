#!/usr/bin/env bash
# Runs real libFuzzer campaigns with clang: ./fuzz.sh [target] [seconds].
# New crashes are written to tests/data/fuzz/<target>/ so that the normal test
# build replays them from then on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
./scripts/install-deps.sh
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_SANITIZE=ON -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
only=${1:-}
seconds=${2:-60}
for f in "$build"/bin/*_fuzz; do
  name=$(basename "$f" _fuzz)
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  corpus="$here/tests/data/fuzz/$name"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  echo "== $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -artifact_prefix="$corpus/crash-" "$work" "$corpus" || true
  rm -rf "$work"
done
