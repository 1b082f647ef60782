#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: the normal build
# (GCC), the same suite built by clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of every fuzz target. Every build makes a warning an error.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/setup-packages.sh
ensure_packages

# TOLVEX_JOBS limits the builds and tests on a shared machine.
jobs=${TOLVEX_JOBS:-$(nproc)}
build=${TOLVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# TOLVEX_QUICK=1 stops after the normal build (for a quick local check).
[ "${TOLVEX_QUICK:-0}" = 1 ] && exit 0

# Built by the other compiler, so that the whole suite runs once under each.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
asan=${TOLVEX_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" "${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON \
  -DTOLVEX_WERROR=ON >/dev/null
cmake --build "$asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs"

fuzz=${TOLVEX_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$fuzz" "${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_FUZZ=ON \
  -DTOLVEX_WERROR=ON >/dev/null
cmake --build "$fuzz" -j "$jobs" --target fuzz-all
# One target a core: on two cores the stage takes half the time of one after another.
fuzz/run.sh "$fuzz" "${TOLVEX_FUZZ_SECONDS:-10}" --parallel "$jobs"
