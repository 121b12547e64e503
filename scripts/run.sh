#!/usr/bin/env bash
# The main job: a rehearsal of "Upgrade+Verify" with the bundled sample
# document against the simulated scanner on a pseudo-terminal. With a display
# the window opens with the port and the document already chosen; without one
# the terminal front end runs the upgrade and shows its progress.
#   scripts/run.sh            rehearse against the simulator
#   scripts/run.sh --cli      rehearse in the terminal even when a display is present
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh
bash scripts/setup.sh main

build=build/normal
configure_build "$build"
cmake --build "$build" -j2 --target velmo-sim velmo-cli velmo_samples $( [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && echo velmo )

work=$(mktemp -d /tmp/velmo-rehearsal.XXXXXX)
port="$work/scanner"
cleanup() { [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# The simulated unit answers at the real line rate of the quick update mode.
"$build/sim/velmo-sim" --link "$port" --line-rate 115200 --memory "$work/scanner.mem" >"$work/sim.log" 2>&1 &
sim_pid=$!
wait_for 10 test -e "$port" || { echo "The simulated scanner did not start:"; cat "$work/sim.log"; exit 1; }

document="$root/$build/samples/SAMPLE.BIN"
cp "$root/docs/README.TXT" "$work/README.TXT"
cd "$work"
if [ "${1:-}" != "--cli" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$root/$build/ui/qt/velmo" ]; then
  "$root/$build/ui/qt/velmo" --port "$port" --document "$document"
else
  "$root/$build/cli/velmo-cli" upgrade-verify "$document" --port "$port" --quick
fi
