#!/usr/bin/env bash
# Builds the host and starts it with its bar.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/setup-packages.sh
ensure_packages

build=${TOLVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# A desktop needs an X server and the X11 display module; without either, a short
# demonstration runs on the headless display in a Windows directory of its own.
if [ -n "${DISPLAY:-}" ] && [ -e "$build/bin/libtolvex-x11.so" ]; then
  exec "$build/bin/tolvex-host" "$@"
fi

if [ ! -e "$build/bin/libtolvex-x11.so" ]; then
  echo "The desktop display is coming; until then, a demonstration on the headless display:"
else
  echo "No X server (DISPLAY is not set): a demonstration on the headless display instead:"
fi
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
status=0
"$build/bin/tolvex-host" --display headless --windir "$demo/windows" \
  --exec-log "$demo/exec.log" --script host/demo.tsc "$@" || status=$?
if [ -s "$demo/exec.log" ]; then
  echo "Command lines the bar handed to WinExec:"
  sed 's/^/  /' "$demo/exec.log"
fi
exit "$status"
