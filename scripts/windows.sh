#!/usr/bin/env bash
# The Windows build, made and tested on this Debian machine: installs the
# MinGW-w64 cross compiler and Wine if missing, cross-builds every program and
# test suite into build/windows (static .exe files: velmo-cli.exe in
# build/windows/cli), and runs the suites under Wine in a fresh Wine prefix.
# The end-to-end tests then run velmo-cli.exe against the Linux simulator,
# built natively in build/windows/host, through a COM port of the prefix.
#   bash scripts/windows.sh
# VELMO_WINDOWS_BUILD names another build folder; VELMO_HOST_SIM a velmo-sim
# already built for this machine (the test command's own), used instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh
bash scripts/setup.sh windows

jobs=2
build=${VELMO_WINDOWS_BUILD:-$root/build/windows}
host_sim=${VELMO_HOST_SIM:-}

section "Wine prefix"
source scripts/wine-prefix.sh
trap 'wineserver -k || true' EXIT
new_wine_prefix "$build/wine-prefix" "$build/wineserver.log"
# The window suites need no display: Wine's null graphics driver.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null

if [[ -z $host_sim ]]; then
  section "simulator for this machine"
  configure_build "$build/host" -DVELMO_UI=OFF
  cmake --build "$build/host" -j"$jobs" --target velmo-sim
  host_sim=$build/host/sim/velmo-sim
fi
[[ -x $host_sim ]] || { echo "No simulator for this machine at $host_sim" >&2; exit 1; }

section "cross build (MinGW-w64)"
configure_windows_build "$build" -DVELMO_HOST_SIM="$host_sim"
cmake --build "$build" -j"$jobs"

section "Windows suites under Wine"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

section "Windows package: zip and installer, installed and uninstalled under Wine"
VELMO_WINDOWS_BUILD=$build bash scripts/package-windows.sh
version=$(build_version "$build")
bash scripts/windows-install-test.sh "dist/velmo-$version-windows-x64-setup.exe"
