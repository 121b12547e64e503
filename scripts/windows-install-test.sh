#!/usr/bin/env bash
# Installs the Windows installer silently in the running Wine prefix, checks
# that the installed velmo-cli.exe runs and that the Start-menu entry and the
# uninstaller's registration exist and that the programs keep their files in
# the user's folder, then uninstalls silently and checks that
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
# The Start-menu entry starts the program in the install folder, which holds
# README.TXT: the records are still those of the user's folder, as from any
# other folder, and nothing is written beside the program.
user_dir="$(wine_folder APPDATA)/Velmo"
mkdir -p "$user_dir"
record='{"end":"2026-12-13T05:41:49.007Z","ending":"completed","port":{"path":"COM3"}}'
echo "$record" >"$user_dir/UPGRADES.JSONL"
elsewhere=$(mktemp -d)
from_install=$(cd "$program_dir" && wine ./velmo-cli.exe records --json | tr -d '\r') ||
  fail "velmo-cli.exe records failed in $program_dir"
from_elsewhere=$(cd "$elsewhere" && wine "$program_dir/velmo-cli.exe" records --json | tr -d '\r') ||
  fail "velmo-cli.exe records failed in $elsewhere"
rm -rf "$elsewhere" "$user_dir/UPGRADES.JSONL"
[ "$from_install" = "$record" ] || fail "records in the install folder read \"$from_install\", not $user_dir"
[ "$from_elsewhere" = "$record" ] || fail "records in another folder read \"$from_elsewhere\", not $user_dir"
for name in CONFIG.INI SELECTION.INI UPGRADES.JSONL; do
  gone "$program_dir/$name" || fail "$name was written into $program_dir"
done
echo "installer test: the records of $user_dir are read from the install folder and from elsewhere"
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
