#!/usr/bin/env bash
# Runs the add-in's test host under Wine, in a fresh Wine prefix and on a
# private 1024 x 768 X display.
#   run_wine_tests.sh WINE64 CROSS_BIN_DIR WORK_DIR
# The add-in, the host and the fake Kelvo are copied into a folder whose name
# has blanks, as "Program Files" has; a second fake Kelvo lies where an
# unquoted start of "...\Kelvaro Add In\Kelvo.exe" would find a program
# first ("...\Kelvaro.exe"), and logs into its own folder, not the add-in's.
set -euo pipefail
wine=$1 bin=$2 work=$3
wineserver="$(dirname "$wine")/wineserver"

rm -rf "$work"
folder="$work/Kelvaro Add In"
mkdir -p "$folder"
cp "$bin/KVAddin.dll" "$bin/addin_host.exe" "$bin/Kelvo.exe" "$folder/"
cp "$bin/Kelvo.exe" "$work/Kelvaro.exe"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; fi
  return 0
}
trap cleanup EXIT

# Xvfb picks a free display number itself and reports it on a pipe. Wine's
# programs come and go on it: it must not reset when the last one leaves, or
# the next one that connects just then is refused.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
exec 3<&-
export DISPLAY=":$display_number"

start=$(date +%s)
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { echo "wineboot failed"; cat "$work/wineboot.log"; exit 1; }
echo "Wine prefix made in $(($(date +%s) - start)) s"
"$wine" "$folder/addin_host.exe"
