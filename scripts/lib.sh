# shellcheck shell=bash
# Sourced by the scripts: the helpers they share.

# The source tree, unless the script named it already.
: "${root:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# section TITLE...: a heading in a long run's output.
section() { printf '\n==== %s ====\n' "$*"; }

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, for at most
# SECONDS; fails when the time is up.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# start_xvfb SCREEN DIR: a virtual display of SCREEN (WIDTHxHEIGHTxDEPTH) on a
# display number Xvfb picks itself. Its process joins the caller's `pids`, its
# log is DIR/xvfb.log, and `xvfb_display` names it (":N"). Fails when it does
# not come up within 10 s.
start_xvfb() {
  local dir=$2
  # Xvfb writes the display number it took to the descriptor.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  pids+=($!)
  wait_for 10 test -s "$dir/display" || return 1
  # shellcheck disable=SC2034  # the caller's
  xvfb_display=":$(head -n1 "$dir/display")"
}

# configure_build DIR [CMAKE-OPTION...]: configures a build of this machine.
# Every script configures a folder the same way, so none undoes another's
# configuration and rebuilds everything; a compiler warning fails the build.
configure_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_WERROR=ON "$@" >/dev/null
}

# configure_windows_build DIR [CMAKE-OPTION...]: configures the cross build for
# Windows (MinGW-w64) in DIR, the same way for the tests, the packages and the
# screenshot.
configure_windows_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WindowsToolchain.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_WERROR=ON "$@" >/dev/null
}

# build_version DIR: the version of the configured build in DIR, such as 2.7.
build_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
  [ -n "$version" ] || { echo "No version in $1/CMakeCache.txt: is the build configured?" >&2; return 1; }
  echo "$version"
}
