#!/usr/bin/env bash
# Installs the Windows installer silently in the running Wine prefix, checks
# that the installed velmo-cli.exe runs and that the Start-menu entry and the
# uninstaller's registration exist, then uninstalls silently and checks that
# the program folder, the entry and the registration are gone.
#   bash scripts/windows-install-test.sh dist/velmo-VERSION-windows-x64-setup.exe
# Needs WINEPREFIX set (scripts/windows.sh does).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
installer=$(realpath "$1")
: "${WINEPREFIX:?run from scripts/windows.sh, or set WINEPREFIX}"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmo'
fail() { echo "installer test: $*" >&2; exit 1; }

# A folder the prefix knows by name, as a path on this machine.
wine_folder() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')"; }
program_dir="$(wine_folder LOCALAPPDATA)/Programs/Velmo"
start_link="$(wine_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Velmo/Velmo.lnk"

gone() { [ ! -e "$1" ]; }
unregistered() { ! wine reg query "$uninstall_key" >/dev/null 2>&1; }

wine "$installer" /S || fail "the silent install failed"
[ -f "$program_dir/velmo.exe" ] || fail "velmo.exe is not in $program_dir"
version=$(cd "$program_dir" && wine ./velmo-cli.exe --version | tr -d '\r') || fail "velmo-cli.exe --version failed"
echo "installed: $version"
[ -f "$start_link" ] || fail "no Start-menu entry at $start_link"
uninstaller=$(wine reg query "$uninstall_key" /v QuietUninstallString | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
[ -n "$uninstaller" ] || fail "the uninstaller is not registered under $uninstall_key"

uninstalled() { gone "$program_dir" && gone "$start_link" && unregistered; }
wine "$program_dir/Uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller copies itself away and returns before it has finished.
if ! wait_for 30 uninstalled; then
  gone "$program_dir" || fail "$program_dir is still there after uninstalling"
  gone "$start_link" || fail "the Start-menu entry is still there after uninstalling"
  fail "$uninstall_key is still there after uninstalling"
fi
echo "installer test: installed, ran and uninstalled"
