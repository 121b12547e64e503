#!/usr/bin/env bash
# Builds and runs every test: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, a ThreadSanitizer build of the suites that
# run threads, a bounded run of the document fuzzer, and the Windows build with
# its suites under Wine. Any failure or sanitizer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh
bash scripts/setup.sh test

jobs=2
configure_and_build() {
  local dir=$1; shift
  configure_build "$dir" "$@"
  cmake --build "$dir" -j"$jobs" ${targets:+--target $targets}
}
run_ctest() {
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

section "normal build"
configure_and_build build/normal
run_ctest build/normal

section "Debian package: made from the normal build, installed, started from the menu, purged"
VELMO_BUILD_DIR=build/normal bash scripts/package.sh
bash scripts/package-check.sh

section "AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build build/asan -DVELMO_SANITIZERS="address;undefined"
run_ctest build/asan

section "ThreadSanitizer (suites that run threads)"
configure_and_build build/tsan -DVELMO_SANITIZERS=thread -DVELMO_UI=OFF
run_ctest build/tsan -L threads

section "document fuzzer (60 s)"
CC=clang CXX=clang++ targets="fuzz_loader fuzz_corpus" configure_and_build build/fuzz -DVELMO_FUZZ=ON -DVELMO_UI=OFF
bash scripts/fuzz.sh build/fuzz 60

section "Windows build under Wine"
# The Windows suites reach the normal build's simulator through COM ports.
VELMO_HOST_SIM=$root/build/normal/sim/velmo-sim bash scripts/windows.sh

section "all tests passed"
