#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the same suite in the
# address and undefined-behaviour sanitizer build.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BENCH=ON
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"
"$top/scripts/setup.sh" "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DKELMORA_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-sanitize" --output-on-failure -j"$jobs"
# The fuzz targets, about a minute each, in the sanitizer build.
"$top/scripts/fuzz.sh" "${KELMORA_FUZZ_SECONDS:-60}"
