#!/usr/bin/env bash
# Builds the host and starts it with its bar.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/setup-packages.sh
ensure_packages

build=${TOLVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
exec "$build/bin/tolvex-host" "$@"
