#!/usr/bin/env bash
# Makes the Windows packages from the cross build: dist/velmo-VERSION-windows-x64.zip
# (velmo.exe, velmo-cli.exe, README.TXT, README-Windows.txt) and the per-user
# installer dist/velmo-VERSION-windows-x64-setup.exe.
#   bash scripts/package.sh windows
# VELMO_WINDOWS_BUILD names the cross build folder (default build/windows); it
# is configured and built here when needed.
set -euo pipefail
umask 022
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh
bash scripts/setup.sh windows

build=$(realpath -m "${VELMO_WINDOWS_BUILD:-build/windows}")
configure_windows_build "$build"
cmake --build "$build" -j2 --target velmo velmo-cli

version=$(build_version "$build")
name=velmo-$version-windows-x64
stage=$build/win-package/$name
rm -rf "$build/win-package"
mkdir -p "$stage" dist
for program in ui/win32/velmo.exe cli/velmo-cli.exe; do
  [ -f "$build/$program" ] || { echo "$build/$program was not built" >&2; exit 1; }
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$program")" "$build/$program"
done
# README.TXT is the program's own, read as it is; the note for Windows users
# gets Windows line ends, so that Notepad of any age shows it right.
cp docs/README.TXT "$stage/README.TXT"
sed 's/\r*$/\r/' packaging/windows/README-Windows.txt >"$stage/README-Windows.txt"

rm -f "dist/$name.zip" "dist/$name-setup.exe"
(cd "$build/win-package" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$root/dist/$name-setup.exe" \
  packaging/windows/velmo.nsi
echo "dist/$name.zip"
echo "dist/$name-setup.exe"
