#!/usr/bin/env bash
# Checks a built Debian package the way a technician meets it: installed with
# dpkg, the programs answer --version, velmo-cli reads a sample document, the
# man pages and the menu entry are found and valid, the window starts from its
# menu entry on a virtual display and keeps its settings in ~/.config/velmo,
# and a purge leaves none of the package's files behind. Where dpkg may not
# install it (not root, or a velmo package is already installed) the package is
# unpacked into a throw-away folder and checked there instead.
#   scripts/package-check.sh [PACKAGE.deb]     (default: the newest in dist/)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
fail() { echo "package check: $*" >&2; exit 1; }
deb=$(realpath "${1:-$(ls -t dist/velmo_*.deb | head -n1)}")
# The commit the package says it was built from; every program must name it.
commit=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velmo/changelog.gz | zcat |
  sed -n 's/.*Built from commit \(.*\)\./\1/p')
if git rev-parse --git-dir >/dev/null 2>&1; then
  git cat-file -e "$commit^{commit}" 2>/dev/null || fail "the package names commit \"$commit\", which this repository lacks"
fi

work=$(mktemp -d /tmp/velmo-package.XXXXXX)
pids=()
installed=false
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  if $installed; then dpkg --purge velmo >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg refuses at once while another installation holds its lock (an update
# running beside the tests): wait for that one to finish instead of failing.
install_package() {
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 && return 0
  grep -q "lock" "$work/dpkg.log" || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
  return 1
}

if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W velmo >/dev/null 2>&1; then
  wait_for 600 install_package || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed: the package database stayed locked"; }
  installed=true
  prefix=""
  echo "installed with dpkg -i"
else
  prefix="$work/root"
  dpkg-deb -x "$deb" "$prefix"
  echo "unpacked into $prefix (dpkg -i needs root and no velmo package installed)"
fi
bin="$prefix/usr/bin"

for program in velmo velmo-cli velmo-sim velmo-docbuild; do
  version=$("$bin/$program" --version) || fail "$program --version failed"
  [[ $version == "$program "*"(commit $commit)" ]] || fail "$program --version says \"$version\""
done
"$bin/velmo-docbuild" sample "$work/samples"
"$bin/velmo-cli" info "$work/samples/SAMPLE.BIN" >"$work/info.txt" || fail "velmo-cli info failed: $(cat "$work/info.txt")"
grep -q "MAIN" "$work/info.txt" || fail "velmo-cli info shows no modules: $(cat "$work/info.txt")"
for program in velmo velmo-cli velmo-sim velmo-docbuild; do
  man -M "$prefix/usr/share/man" -w "$program" >/dev/null || fail "no man page for $program"
done
desktop="$prefix/usr/share/applications/velmo.desktop"
desktop-file-validate "$desktop" || fail "velmo.desktop is not valid"
[ -s "$prefix/usr/share/icons/hicolor/48x48/apps/velmo.png" ] || fail "no icon in the hicolor theme"
completion=$(PATH="$bin:$PATH" bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" &&
  COMP_WORDS=(velmo-cli up) COMP_CWORD=1 COMP_LINE="velmo-cli up" COMP_POINT=12 && _velmo_cli velmo-cli &&
  echo "${COMPREPLY[*]}"' _ "$prefix/usr/share/bash-completion/completions/velmo-cli")
[ "$completion" = "upgrade upgrade-verify" ] || fail "completing \"velmo-cli up\" gives \"$completion\""
echo "programs, sample document, man pages, completion and menu entry: fine"

# Started from the menu: the Exec line, in a home folder that holds no settings.
home="$work/home"
mkdir -p "$home"
start_xvfb 1024x768x24 "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
(cd "$home" && env -u XDG_CONFIG_HOME HOME="$home" PATH="$bin:$PATH" DISPLAY="$xvfb_display" \
  QT_QPA_PLATFORM=xcb $exec_line) >"$work/velmo.log" 2>&1 &
velmo_pid=$!
pids+=("$velmo_pid")
window=$(DISPLAY="$xvfb_display" timeout 20 xdotool search --sync --name "UPGRATE SPECIAL PROGRAME" |
  head -n1) || fail "the window did not come up from the menu entry: $(cat "$work/velmo.log")"
settings="$home/.config/velmo"
[ -s "$settings/README.TXT" ] || fail "no README.TXT was put into $settings"
DISPLAY="$xvfb_display" xdotool windowfocus --sync "$window" key Escape
wait_for 10 test -s "$settings/CONFIG.INI" || fail "closing the window wrote no $settings/CONFIG.INI"
wait "$velmo_pid" || fail "the window ended with status $?: $(cat "$work/velmo.log")"
echo "started from the menu entry; settings kept in ~/.config/velmo"

if $installed; then
  files=$(dpkg -L velmo | while read -r path; do [ -f "$path" ] && echo "$path"; done)
  dpkg --purge velmo >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg --purge failed"; }
  installed=false
  for path in $files; do [ ! -e "$path" ] || fail "$path is left after the purge"; done
  echo "purged: no file left"
fi
echo "package check passed"
