#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: the normal build,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# every fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/setup-packages.sh
ensure_packages

jobs=$(nproc)
build=${TOLVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# TOLVEX_QUICK=1 stops after the normal build (for a quick local check).
[ "${TOLVEX_QUICK:-0}" = 1 ] && exit 0

asan=${TOLVEX_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs"

fuzz=${TOLVEX_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_FUZZ=ON \
  >/dev/null
cmake --build "$fuzz" -j "$jobs" --target fuzz-all
fuzz/run.sh "$fuzz" "${TOLVEX_FUZZ_SECONDS:-10}"
