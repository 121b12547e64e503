#!/usr/bin/env bash
# Takes docs/screenshot.png and docs/screenshot-windows.png: the window (Qt)
# and the Windows window (velmo.exe under Wine) in the middle of an upgrade of
# the sample document, against the simulated scanner, on a virtual display.
#   scripts/screenshot.sh [OUTPUT.png [WINDOWS-OUTPUT.png]]
# VELMO_WINDOWS_BUILD names the cross build folder (default build/windows).
# The simulator answers at 19200 bit/s, the line rate of the normal update
# mode, so the first module takes several seconds and the picture catches it
# part-way. The module list that the session asks for is confirmed with Enter,
# as an operator would.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
output=$(realpath -m "${1:-docs/screenshot.png}")
after_ms=${VELMO_SCREENSHOT_AFTER_MS:-7000}  # from start-up; the list comes up after about 1.5 s
source scripts/lib.sh
bash scripts/setup.sh screenshot

build=${VELMO_BUILD_DIR:-build/normal}
configure_build "$build"
cmake --build "$build" -j2 --target velmo velmo-sim velmo_samples
[ -x "$build/ui/qt/velmo" ] || { echo "The window was not built (is Qt 6 Widgets installed?)" >&2; exit 1; }

# A short folder name: the port path must fit the COM list's box in the picture.
work=$(mktemp -d /tmp/vsXXXX)
port="$work/scanner"
pids=()
wine_started=""
cleanup() {
  [ -z "$wine_started" ] || wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

"$build/sim/velmo-sim" --link "$port" --line-rate 19200 >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for 10 test -e "$port" || { echo "The simulated scanner did not start:" >&2; cat "$work/sim.log" >&2; exit 1; }

start_xvfb 1280x800x24 "$work" || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=$xvfb_display

# A CONFIG.INI makes the working directory the window's settings folder, so
# README.TXT is read and UPGRADES.JSONL written there; the document beside
# them shows as a plain name in the path box.
default_settings='Call speed factor:180\r\nFrame speed factor:20\r\n'
cp docs/README.TXT "$build/samples/SAMPLE.BIN" "$work/"
printf '%b' "$default_settings" >"$work/CONFIG.INI"
(cd "$work" && exec "$root/$build/ui/qt/velmo" --port "$port" --document SAMPLE.BIN --start \
  --screenshot "$work/screenshot.png" --screenshot-after "$after_ms") >"$work/velmo.log" 2>&1 &
velmo_pid=$!
pids+=("$velmo_pid")

# OK on the module list: the list has the focus and OK is the default button.
if ! list=$(timeout 30 xdotool search --sync --name "^Upgrade Document Info$" | head -n1) || [ -z "$list" ]; then
  echo "The module list did not come up:" >&2
  cat "$work/velmo.log" "$work/sim.log" >&2
  exit 1
fi
xdotool windowfocus --sync "$list" key Return

status=0
wait "$velmo_pid" || status=$?
[ "$status" -eq 0 ] && [ -s "$work/screenshot.png" ] || {
  echo "The window did not save its screenshot (exit $status):" >&2
  cat "$work/velmo.log" >&2
  exit 1
}
mkdir -p "$(dirname "$output")"
cp "$work/screenshot.png" "$output.tmp"
mv "$output.tmp" "$output"
echo "Saved $output"

# The Windows window: velmo.exe under Wine on the same display, in a prefix of
# its own with Wine's X11 driver, driven from the keyboard as an operator would
# against a second simulated scanner behind COM1. The picture is the window's X
# window, dumped by xwd. The run then goes on to its end: the completion box
# must come up and the unit's record must say "Upgrade+Verifyoperation complete!".
win_build=$(realpath -m "${VELMO_WINDOWS_BUILD:-build/windows}")
win_output=$(realpath -m "${2:-docs/screenshot-windows.png}")
win_after_ms=${VELMO_WINDOWS_SCREENSHOT_AFTER_MS:-8000}  # from the confirmed module list
title='ZEF“RQ”SCANNER<128>UPGRATE SPECIAL PROGRAME<V2.7>'
win=$work/win
mkdir -p "$win"
source scripts/wine-prefix.sh
wine_started=1
new_wine_prefix "$win/prefix" "$win/wineserver.log"
# No window manager runs on the display: Wine draws the caption itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null

configure_windows_build "$win_build"
cmake --build "$win_build" -j2 --target velmo

"$build/sim/velmo-sim" --link "$win/scanner" --line-rate 19200 >"$win/sim.log" 2>&1 &
pids+=($!)
wait_for 10 test -e "$win/scanner" || { echo "The second simulated scanner did not start:" >&2; cat "$win/sim.log" >&2; exit 1; }
ln -sfn "$win/scanner" "$WINEPREFIX/dosdevices/com1"

cp docs/README.TXT "$build/samples/SAMPLE.BIN" "$win/"
printf '%b' "$default_settings" >"$win/CONFIG.INI"
(cd "$win" && exec wine "$win_build/ui/win32/velmo.exe") >"$win/velmo.log" 2>&1 &
velmo_pid=$!
pids+=("$velmo_pid")
fail() {
  echo "$1" >&2
  cat "$win/velmo.log" "$win/sim.log" >&2
  exit 1
}
main=$(timeout 60 xdotool search --sync --name "^ZEF" | head -n1) && [ -n "$main" ] || fail "velmo.exe did not open its window:"
[ "$(xdotool getwindowname "$main")" = "$title" ] || fail "velmo.exe's title is \"$(xdotool getwindowname "$main")\":"

# The path box has the focus. Then, along the tab order: Browse, Start, Close
# (Stop is disabled), the port list (COM1 is its first entry), the operation
# list ("Upgrade+Verify" is its first); Alt+S presses Start.
xdotool windowfocus --sync "$main" type --delay 20 SAMPLE.BIN
xdotool key --delay 50 Tab Tab Tab Tab Home Tab Home alt+s
list=$(timeout 30 xdotool search --sync --name "^Upgrade Document Info$" | head -n1) && [ -n "$list" ] ||
  fail "The Windows module list did not come up:"
xdotool windowfocus --sync "$list" key Return

sleep "$(awk "BEGIN { print $win_after_ms / 1000 }")"
xwd -id "$main" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$win/screenshot.png" 2>/dev/null
[ -s "$win/screenshot.png" ] || fail "The Windows window's picture could not be taken:"
mkdir -p "$(dirname "$win_output")"
cp "$win/screenshot.png" "$win_output.tmp"
mv "$win_output.tmp" "$win_output"
echo "Saved $win_output"

# The end of the run: a second window of the same title is the message box.
finished() { [ "$(xdotool search --name "^ZEF" | wc -l)" -ge 2 ]; }
wait_for 300 finished || fail "The Windows run did not end with a message box:"
box=$(xdotool search --name "^ZEF" | grep -vx "$main" | head -n1)
xdotool windowfocus --sync "$box" key Return
# The unit's record, written as the box came up, holds the message it showed.
completed() { grep -q '"message":"Upgrade+Verifyoperation complete!"' "$win/UPGRADES.JSONL" 2>/dev/null; }
wait_for 10 completed || fail "The Windows run did not complete: $(tail -n1 "$win/UPGRADES.JSONL" 2>/dev/null)"
xdotool windowfocus --sync "$main" key Escape
wait "$velmo_pid" || fail "velmo.exe ended with status $?:"
echo "velmo.exe: \"$title\", Upgrade+Verify against the simulator: Upgrade+Verifyoperation complete!"
