#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, only those that are missing.
#   scripts/setup.sh build   compilers, CMake, GoogleTest
#   scripts/setup.sh test    build + clang's fuzzer runtime + Qt 6 + the CJK font
#   scripts/setup.sh main    build + Qt 6 + the CJK font
#   scripts/setup.sh windows build + the MinGW-w64 cross compiler (posix threads) + 64-bit Wine + NSIS
#   scripts/setup.sh package main + what makes and checks the Debian package
#   scripts/setup.sh screenshot main + windows + a virtual display and what takes pictures of it
set -euo pipefail

build_packages=(g++ cmake make pkg-config libgtest-dev nlohmann-json3-dev)
window_packages=(qt6-base-dev fonts-wqy-microhei)   # the font: 1.6 MB, with the full-width punctuation
fuzz_packages=(clang libclang-rt-dev)
# The posix thread model: with the win32 one std::thread and std::mutex do not exist.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wqy-microhei nsis)   # nsis: the installer
# Man pages from --help, the libraries' package names, the package's checks,
# and a virtual display to start the installed window from its menu entry.
package_packages=(help2man dpkg-dev lintian desktop-file-utils man-db bash-completion xvfb xdotool)
# The Windows window's picture: xwd (x11-apps) dumps its X window, netpbm turns that into PNG.
screenshot_packages=(xvfb xauth xdotool x11-apps netpbm)

case "${1:-test}" in
  build) wanted=("${build_packages[@]}") ;;
  main)  wanted=("${build_packages[@]}" "${window_packages[@]}") ;;
  test)  wanted=("${build_packages[@]}" "${window_packages[@]}" "${fuzz_packages[@]}") ;;
  windows) wanted=("${build_packages[@]}" "${windows_packages[@]}") ;;
  package) wanted=("${build_packages[@]}" "${window_packages[@]}" "${package_packages[@]}") ;;
  screenshot) wanted=("${build_packages[@]}" "${window_packages[@]}" "${windows_packages[@]}" "${screenshot_packages[@]}") ;;
  *) echo "usage: $0 build|test|main|package|screenshot|windows" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Wait for another installation holding the package database instead of failing.
lock_wait=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock_wait[@]}" update -qq
$sudo apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
