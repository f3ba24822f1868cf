#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test under a private X display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
./scripts/install-deps.sh

# Layout is settled by .clang-format; a file it would change fails the run.
./scripts/check-format.sh

build="$here/build-test"
jobs=$(nproc)
# The benchmarks are built too (not run), so that one that no longer builds
# shows here. Warnings are errors: the tree builds without any.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BENCH=ON -DKV_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

# The threaded tests run again under ThreadSanitizer (which cannot share a
# build with AddressSanitizer): capture, hook, message layer and audio, export
# job. Built here, before the tests' private home is set, so that the
# compiler cache of the user's own home serves both builds.
tsan="$here/build-tsan"
# Its program folder is written with the data generators the first build made.
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=thread -DKV_BENCH=OFF \
  -DKV_WERROR=ON -DKV_DATA_TOOLS="$build/bin" >/dev/null
cmake --build "$tsan" -j "$jobs" --target kv_capture_tests kv_hook_tests kv_platform_tests kv_export_tests kvsys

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
read -r -t 20 display_number <&3 || { echo "Xvfb did not start"; cat "$runtime/xvfb.log"; exit 1; }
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

ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# The threaded tests again, from the ThreadSanitizer build.
export TSAN_OPTIONS="suppressions=$here/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir "$tsan" --output-on-failure -j "$jobs" -R '^(capture|hook|platform)\.|^export\.(ExportJob|BlockPacker)'
