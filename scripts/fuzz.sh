#!/usr/bin/env bash
# Runs the upgrade document fuzzer for a bounded time.
#   bash scripts/fuzz.sh BUILD_DIR SECONDS
# BUILD_DIR is a build configured with clang and -DVELMO_FUZZ=ON in which the
# targets fuzz_loader and fuzz_corpus were built. The fuzzer works on a copy of
# the seed corpus in a temporary folder, so neither the source tree nor the
# build's corpus changes. Any crash, leak, timeout or memory overrun fails the
# run; the inputs that caused it are kept in BUILD_DIR/fuzz/findings.
set -euo pipefail

if [ $# -ne 2 ] || ! [[ $2 =~ ^[0-9]+$ ]] || [ "$2" -eq 0 ]; then
  echo "Usage: bash scripts/fuzz.sh BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
fuzzer=$build/fuzz/fuzz_loader
seeds=$build/fuzz/corpus

if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: $fuzzer is missing; build the targets fuzz_loader and fuzz_corpus" \
       "of a clang build with -DVELMO_FUZZ=ON" >&2
  exit 2
fi
if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
  echo "fuzz.sh: no seed documents in $seeds; build the target fuzz_corpus" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmo-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/findings"
cp -R "$seeds/." "$work/corpus/"

# Leaks count as findings; the caller's sanitizer options are kept otherwise.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1

echo "fuzz.sh: fuzz_loader for $seconds s on $(ls "$work/corpus" | wc -l) seed documents"
status=0
(cd "$work" && "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
   -artifact_prefix="$work/findings/" -print_final_stats=1 "$work/corpus") || status=$?

if [ -n "$(ls -A "$work/findings")" ]; then
  mkdir -p "$build/fuzz/findings"
  cp -R "$work/findings/." "$build/fuzz/findings/"
  echo "fuzz.sh: FINDINGS (exit status $status), inputs kept in $build/fuzz/findings:" >&2
  ls -l "$work/findings" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: fuzz_loader failed with exit status $status" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
