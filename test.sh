#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test under a private X display.
#
# Every step runs whatever the ones before it gave, except where one needs
# what another failed to make (no tests without their build); the run ends
# with one summary of everything that failed, and fails if anything did.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
./scripts/install-deps.sh

# What failed, one line each, for the summary at the end.
failures=()
summary() {
  echo
  if [ "${#failures[@]}" -eq 0 ]; then
    echo "test.sh: everything passed."
    return 0
  fi
  echo "test.sh: these failed:"
  printf '%s\n' "${failures[@]}"
  return 1
}

# Layout is settled by .clang-format; a file it would change fails the run.
./scripts/check-format.sh || failures+=("- the layout check (scripts/check-format.sh): files not formatted, named above")

build="$here/build-test"
jobs=$(nproc)
# The benchmarks are built too (not run), so that one that no longer builds
# shows here. Warnings are errors: the tree builds without any. Without this
# build no test can run.
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=ON -DKV_WERROR=ON >/dev/null \
  && cmake --build "$build" -j "$jobs"; }; then
  failures+=("- the sanitizer build ($build): the errors are above; no test ran")
  summary
  exit 1
fi

# The threaded tests run again under ThreadSanitizer (which cannot share a
# build with AddressSanitizer): capture, hook, message layer and audio, export
# job. Built here, before the tests' private home is set, so that the
# compiler cache of the user's own home serves both builds.
tsan="$here/build-tsan"
# Its program folder is written with the data generators the first build made.
# A failure here leaves out only the ThreadSanitizer tests.
tsan_built=1
if ! { cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=thread -DKV_BENCH=OFF \
  -DKV_WERROR=ON -DKV_DATA_TOOLS="$build/bin" >/dev/null \
  && cmake --build "$tsan" -j "$jobs" --target kv_capture_tests kv_hook_tests kv_platform_tests kv_export_tests kvsys; }; then
  tsan_built=0
  failures+=("- the ThreadSanitizer build ($tsan): the errors are above; its tests did not run")
fi

# A private runtime folder, home and X display for the tests.
runtime=$(mktemp -d)
chmod 700 "$runtime"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and reports it on a pipe. The
# tests come and go on it side by side: it must not reset each time its last
# client leaves, or a test that connects just then is refused.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$runtime/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 20 display_number <&3; then
  cat "$runtime/xvfb.log"
  failures+=("- the tests' X display (Xvfb) did not start; no test ran")
  summary
  exit 1
fi
exec 3<&-
display=":$display_number"

export DISPLAY="$display"
export XDG_RUNTIME_DIR="$runtime"
export HOME="$runtime/home"
mkdir -p "$HOME"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export QT_QPA_PLATFORM=offscreen
# The tests' session is the private X display, whatever session runs them;
# the Wayland tests start desktops of their own.
export XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
# No session bus, and none launched on demand: a socket that does not exist.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-session-bus"
# No desktop whose effects a recording could switch: tests bring their own.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"

# run_tests NAME BUILD [ctest arguments]: runs a build's tests and adds
# each failing one to the summary, with the tests inside it that failed (a
# ctest test is a suite of GoogleTest's, run in one process) or, for one
# that crashed or ran out of time, the test it was in. ctest's own report
# names the failing ones with their reason; its JUnit file keeps each one's
# whole output (no size limit for failing ones) to find the tests in.
run_tests() {
  local name=$1 dir=$2 rc=0
  shift 2
  local junit="$runtime/${dir##*/}.junit.xml" log="$runtime/${dir##*/}.ctest.log"
  ctest --test-dir "$dir" --output-on-failure --output-junit "$junit" --test-output-size-failed 0 \
    -j "$jobs" "$@" 2>&1 | tee "$log" || rc=$?
  if [ "$rc" -eq 0 ]; then
    return 0
  fi
  local failed
  failed=$(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/{/^[[:space:]]/p}' "$log")
  if [ -z "$failed" ]; then
    failures+=("- $name: ctest failed (exit code $rc) without naming a failing test; see its output above")
    return 0
  fi
  local inside=""
  if [ -f "$junit" ]; then inside=$(awk '
    # The tests of GoogleTest that failed in each failing ctest test, else
    # the one it was running when it ended.
    /<testcase / {
      name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
      failing = ($0 ~ /status="fail"/); running = ""; n = 0; next
    }
    /<\/testcase>/ {
      if (failing && n == 0 && running != "") print name "\t" running " (it ended inside this test)"
      failing = 0; next
    }
    failing {
      line = $0; sub(/.*<system-out>/, "", line)
      if (line ~ /^\[ RUN      \] /) { running = substr(line, 14); next }
      if (line ~ /^\[       OK \] / || line ~ /^\[  SKIPPED \] /) { running = ""; next }
      # "[  FAILED  ] Suite.Test (12 ms)", a parameterised test with ",
      # where GetParam() = ..." before the time; the list at the end of the
      # output repeats them without it.
      if (line ~ /^\[  FAILED  \] [^ ,]+(, where .*)? \([0-9]+ ms\)$/) {
        t = substr(line, 14); sub(/[ ,].*/, "", t); print name "\t" t; n++; running = ""
      }
    }' "$junit"); fi
  local entry test
  while IFS= read -r entry; do
    # "	 12 - shell.RecordingGui (Failed)"
    test=$(sed -E 's/^[[:space:]]*[0-9]+ - (.*) \([^)]*\)$/\1/' <<<"$entry")
    failures+=("- $name: $(sed -E 's/^[[:space:]]*[0-9]+ - //' <<<"$entry")")
    while IFS=$'\t' read -r suite case; do
      if [ "$suite" = "$test" ]; then
        failures+=("    $case")
      fi
    done <<<"$inside"
  done <<<"$failed"
}

run_tests "sanitizer tests" "$build" "$@"

# The threaded tests again, from the ThreadSanitizer build.
if [ "$tsan_built" = 1 ]; then
  export TSAN_OPTIONS="suppressions=$here/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
  run_tests "ThreadSanitizer tests" "$tsan" -R '^(capture|hook|platform)\.|^export\.(ExportJob|BlockPacker)'
fi

summary
