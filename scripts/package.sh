#!/usr/bin/env bash
# Makes the Debian package dist/velmo_VERSION_ARCH.deb: the four programs, the
# menu entry and its icon, man pages made from the programs' --help, the bash
# completion of velmo-cli and the documents, with the dependencies that bring
# Qt 6 and the CJK font along. Shows what lintian reports and fails on an error.
#   scripts/package.sh                        a release build in build/package
#   VELMO_BUILD_DIR=DIR scripts/package.sh    package that build instead
#   VELMO_MAINTAINER="Name <mail>"            the package's maintainer
#   scripts/package.sh windows                the Windows zip and installer instead
set -euo pipefail
[ "${1:-}" = windows ] && exec bash "$(dirname "$0")/package-windows.sh"
umask 022
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh
bash scripts/setup.sh package

build=$(realpath -m "${VELMO_BUILD_DIR:-build/package}")
if [ -z "${VELMO_BUILD_DIR:-}" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target velmo velmo-cli velmo-sim velmo-docbuild velmo_icons

programs=(velmo velmo-cli velmo-sim velmo-docbuild)
version=$(build_version "$build")
commit=$("$build/cli/velmo-cli" --version | sed -n 's/.*(commit \(.*\))$/\1/p')
arch=$(dpkg --print-architecture)
maintainer=${VELMO_MAINTAINER:-Velmo developers <velmo@example.org>}
# Man page and changelog dates from the commit, so the same commit gives the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}

stage="$build/deb"
work="$build/deb-work"
rm -rf "$stage" "$work"
mkdir -p "$work/debian"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
for program in "${programs[@]}"; do
  [ -x "$stage/usr/bin/$program" ] || { echo "$program was not built or not installed" >&2; exit 1; }
done

# Text for a man page's literal block: backslashes, leading dots and quotes, minus signs.
roff_literal() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/-/\\-/g'; }

# velmo-cli keeps each command's options in that command's --help.
{
  echo "[COMMAND OPTIONS]"
  for command in $("$stage/usr/bin/velmo-cli" --help | awk '/^Commands:/ { on = 1; next } on && NF == 0 { exit }
                                                           on && $1 ~ /^[a-z-]+$/ && $1 != "help" { print $1 }'); do
    echo ".SS $command"
    echo ".nf"
    "$stage/usr/bin/velmo-cli" "$command" --help | awk '/^Exit status:/ { exit } { print }' | roff_literal
    echo ".fi"
  done
} >"$work/velmo-cli-commands.h2m"

man_dir="$stage/usr/share/man/man1"
mkdir -p "$man_dir"
for program in "${programs[@]}"; do
  includes=(--include "$root/packaging/man/$program.h2m")
  [ "$program" = velmo-cli ] && includes+=(--include "$work/velmo-cli-commands.h2m")
  help2man --no-info --section 1 --source "Velmo $version" "${includes[@]}" \
    --output "$work/$program.1" "$stage/usr/bin/$program"
  gzip -9n <"$work/$program.1" >"$man_dir/$program.1.gz"
done

doc="$stage/usr/share/doc/velmo"
install -m 644 packaging/copyright "$doc/copyright"
printf 'velmo (%s) unstable; urgency=medium\n\n  * Built from commit %s.\n\n -- %s  %s\n' \
  "$version" "$commit" "$maintainer" "$(date -R -u -d "@$SOURCE_DATE_EPOCH")" | gzip -9n >"$doc/changelog.gz"

# The libraries the programs link to, as package names with their least versions.
printf 'Source: velmo\n\nPackage: velmo\nArchitecture: any\n' >"$work/debian/control"
libraries=$(cd "$work" && dpkg-shlibdeps -O "${programs[@]/#/$stage/usr/bin/}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$libraries" ] || { echo "dpkg-shlibdeps found no libraries" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER@/$maintainer/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$libraries, fonts-wqy-microhei/" packaging/control.in >"$stage/DEBIAN/control"

mkdir -p dist
deb="dist/velmo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb.tmp" >/dev/null
mv "$deb.tmp" "$deb"
echo "Built $deb"

echo "lintian:"
lintian --fail-on error "$deb" && echo "  no errors"
