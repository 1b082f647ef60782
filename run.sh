#!/usr/bin/env bash
# Builds the host and starts it with its bar. Without an X display it says so, runs a short
# demonstration on a private Xvfb instead and saves a screenshot of each window it opens.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/setup-packages.sh
ensure_packages

build=${TOLVEX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
x11=$build/bin/libtolvex-x11.so
if [ -n "${DISPLAY:-}" ] && [ -e "$x11" ]; then
  exec "$build/bin/tolvex-host" "$@"
fi
if [ ! -e "$x11" ] || ! command -v Xvfb >/dev/null; then
  echo "No X display and no way to show one (X11 display module or Xvfb missing):" \
    "a demonstration on the headless display instead." >&2
  windir=$(mktemp -d)
  trap 'rm -rf "$windir"' EXIT
  "$build/bin/tolvex-host" --display headless --windir "$windir" --script host/demo.tsc
  exit
fi

echo "No X display (DISPLAY is unset): running a demonstration on a private Xvfb." >&2
demo=$(cd "$build" && pwd)/demo
rm -rf "$demo"
mkdir -p "$demo/windows" "$demo/screenshots"
exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>"$demo/xvfb.log")
xvfb=$!
read -r -t 15 number <&3 || { echo "Xvfb did not start; see $demo/xvfb.log" >&2; exit 1; }
export DISPLAY=:$number
trap 'kill "$xvfb" 2>/dev/null || true' EXIT

# The host runs in the demonstration's folder, where the started program creates its file.
started="$demo/started.txt"
bin=$(cd "$build/bin" && pwd)
cp platform/x11/demo.tsc "$demo/demo.tsc"
(cd "$demo" && TOLVEX_X11_STEP_MS=${TOLVEX_X11_STEP_MS:-700} exec "$bin/tolvex-host" \
  --display x11 --windir "$demo/windows" --script "$demo/demo.tsc" >"$demo/host.log" 2>&1) &
host=$!

# Each window the demonstration opens is pictured again and again while it is open, so
# its screenshot shows its last state.
declare -A file_of=()
shots=()
names=("^Tolvex Host$:HOST" "^Tolvex$:PANBAR" "^Alert$:MSGBOX" "^Config panel:CUSTOMDLG"
       "Program Hot Keys:PROGHOT")
while kill -0 "$host" 2>/dev/null; do
  for entry in "${names[@]}"; do
    pattern=${entry%:*} name=${entry##*:}
    for window in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
      if [ -z "${file_of[$window]:-}" ]; then
        count=$(printf '%s\n' "${shots[@]}" | grep -c "/$name[-.]" || true)
        file_of[$window]="$demo/screenshots/$name.png"
        if [ "$count" -gt 0 ]; then file_of[$window]="$demo/screenshots/$name-$((count + 1)).png"; fi
        shots+=("${file_of[$window]}")
      fi
      # xwd gives up on a window that has just closed (import would wait for a click).
      timeout 5 xwd -silent -id "$window" 2>/dev/null >"$demo/.shot.xwd" &&
        convert "xwd:$demo/.shot.xwd" "$demo/.shot.png" 2>/dev/null &&
        mv "$demo/.shot.png" "${file_of[$window]}" || true
    done
  done
  sleep 0.2
done
rm -f "$demo/.shot.xwd"
status=0
wait "$host" || status=$?
if [ "$status" -ne 0 ]; then
  echo "The demonstration failed (status $status):" >&2
  cat "$demo/host.log" >&2
  exit "$status"
fi
[ -e "$started" ] && echo "The bar's button started its program: it created $started"
echo "Screenshots of the demonstration's windows:"
for shot in "${shots[@]}"; do
  [ -e "$shot" ] && echo "  $shot"
done
