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

echo "No X display (DISPLAY is unset): running a demonstration on a private Xvfb," \
  "at 96 dpi and again at 192 dpi." >&2
demo=$(cd "$build" && pwd)/demo
rm -rf "$demo"
mkdir -p "$demo/screenshots"
bin=$(cd "$build/bin" && pwd)
shots=()
xvfb=

# run_demo SUFFIX DPI SCREEN: the demonstration on a fresh Xvfb whose desktop says DPI
# (Xft.dpi), each window's screenshot saved as NAME$SUFFIX.png.
run_demo() {
  local suffix=$1 dpi=$2 screen=$3 run="$demo/run$1"
  mkdir -p "$run/windows"
  # -noreset: the server keeps the resources that xrdb sets after xrdb has gone.
  exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 "$screen" 2>"$run/xvfb.log")
  xvfb=$!
  read -r -t 15 number <&3 || { echo "Xvfb did not start; see $run/xvfb.log" >&2; exit 1; }
  export DISPLAY=:$number
  echo "Xft.dpi: $dpi" | xrdb -merge

  # The host runs in the demonstration's folder, where the started program creates its file.
  cp platform/x11/demo.tsc "$run/demo.tsc"
  (cd "$run" && TOLVEX_X11_STEP_MS=${TOLVEX_X11_STEP_MS:-700} exec "$bin/tolvex-host" \
    --display x11 --windir "$run/windows" --script "$run/demo.tsc" >"$run/host.log" 2>&1) &
  local host=$!

  # Each window the demonstration opens is pictured again and again while it is open, so
  # its screenshot shows its last state.
  local -A file_of=()
  local names=("^Tolvex Host$:HOST" "^Tolvex$:PANBAR" "^Alert$:MSGBOX" "^Config panel:CUSTOMDLG"
               "Program Hot Keys:PROGHOT")
  while kill -0 "$host" 2>/dev/null; do
    for entry in "${names[@]}"; do
      local pattern=${entry%:*} name=${entry##*:}$suffix
      for window in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
        if [ -z "${file_of[$window]:-}" ]; then
          local count
          count=$(printf '%s\n' "${shots[@]}" | grep -c "/$name[-.]" || true)
          file_of[$window]="$demo/screenshots/$name.png"
          if [ "$count" -gt 0 ]; then file_of[$window]="$demo/screenshots/$name-$((count + 1)).png"; fi
          shots+=("${file_of[$window]}")
        fi
        # xwd gives up on a window that has just closed (import would wait for a click).
        timeout 5 xwd -silent -id "$window" 2>/dev/null >"$run/.shot.xwd" &&
          convert "xwd:$run/.shot.xwd" "$run/.shot.png" 2>/dev/null &&
          mv "$run/.shot.png" "${file_of[$window]}" || true
      done
    done
    sleep 0.2
  done
  rm -f "$run/.shot.xwd"
  local status=0
  wait "$host" || status=$?
  kill "$xvfb" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "The demonstration failed (status $status):" >&2
    cat "$run/host.log" >&2
    exit "$status"
  fi
  [ -e "$run/started.txt" ] && echo "The bar's button started its program: it created $run/started.txt"
  return 0
}

trap 'kill "$xvfb" 2>/dev/null || true' EXIT
run_demo "" 96 1280x1024x24
run_demo -192dpi 192 2560x2048x24
echo "Screenshots of the demonstration's windows:"
for shot in "${shots[@]}"; do
  [ -e "$shot" ] && echo "  $shot"
done
