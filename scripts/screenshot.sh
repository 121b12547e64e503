#!/usr/bin/env bash
# Takes docs/screenshot.png: the window in the middle of an upgrade of the
# sample document, against the simulated scanner, on a virtual display.
#   scripts/screenshot.sh [OUTPUT.png]
# The simulator answers at 19200 bit/s, the line rate of the normal update
# mode, so the first module takes several seconds and the picture catches it
# part-way. The module list that the session asks for is confirmed with Enter,
# as an operator would.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
output=$(realpath -m "${1:-docs/screenshot.png}")
after_ms=${VELMO_SCREENSHOT_AFTER_MS:-7000}  # from start-up; the list comes up after about 1.5 s
bash scripts/setup.sh screenshot

build=${VELMO_BUILD_DIR:-build/normal}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target velmo velmo-sim velmo_samples
[ -x "$build/ui/qt/velmo" ] || { echo "The window was not built (is Qt 6 Widgets installed?)" >&2; exit 1; }

# A short folder name: the port path must fit the COM list's box in the picture.
work=$(mktemp -d /tmp/vsXXXX)
port="$work/scanner"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

"$build/sim/velmo-sim" --link "$port" --line-rate 19200 >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for 10 test -e "$port" || { echo "The simulated scanner did not start:" >&2; cat "$work/sim.log" >&2; exit 1; }

# Xvfb picks a free display and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display" || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The window reads README.TXT from and writes CONFIG.INI to its working
# directory; the document beside them shows as a plain name in the path box.
cp docs/README.TXT "$build/samples/SAMPLE.BIN" "$work/"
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
