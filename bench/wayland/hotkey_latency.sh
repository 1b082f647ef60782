#!/usr/bin/env bash
# Hotkey latency under a headless sway with XWayland, both routes in one run: F9 sent with
# wtype to the started program running, through the compositor's binding (foot, a Wayland
# client, has the focus) and through the X11 route (the same host with TOLVEX_COMPOSITOR=off,
# an X client on the same XWayland has the focus).
# The clock is read by tolvex-stamp just before wtype starts and again first thing in the
# program the hotkey starts; the 60 ms that wtype waits before its first key is taken off,
# so each figure holds wtype's own start-up, the compositor and the host.
# With TOLVEX_BENCH_SENDER=keyboard, F9 comes from one virtual keyboard that stays, as a
# real keyboard does (the tests' tolvex-wayland-keyboard, keycode 75 of its US keymap): the
# clock is read once the press is in, just before the release is handed to it, so the
# figures are the key's release to the program running, as bench/x11/ measures. wtype
# makes a new keyboard with a keymap of its own for every run, which sway hands to every
# client, XWayland too, when a key of it reaches a client (a release binding leaves the
# press to the client).
# Usage: bench/wayland/hotkey_latency.sh [BUILD_DIR] [PRESSES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
presses=${2:-20}
bin=$build/bin
pause_ms=60
for tool in sway swaymsg Xwayland wtype foot xhost; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: see tools/setup-packages.sh" >&2; exit 2; }
done
for program in tolvex-host tolvex-ctl tolvex-stamp tolvex-x11-keylog libtolvex-x11.so; do
  [ -e "$bin/$program" ] || { echo "$bin/$program is missing: build first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
runtime=$(mktemp -d /tmp/tolvex-bench-sway-XXXXXX)
chmod 700 "$runtime"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  rm -rf "$work" "$runtime"
}
trap cleanup EXIT

# sway refuses root: then it runs as nobody, in a runtime folder of nobody's.
as_sway=()
if [ "$(id -u)" -eq 0 ]; then
  as_sway=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown 65534:65534 "$runtime"
fi
printf 'xwayland enable\n' >"$runtime/config"
"${as_sway[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
  compgen -G "$runtime/sway-ipc.*" >/dev/null && compgen -G "$runtime/wayland-?" >/dev/null && break
  sleep 0.1
done
SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*") || { echo "sway did not start" >&2; exit 1; }
WAYLAND_DISPLAY=$(basename "$(compgen -G "$runtime/wayland-?")")
export SWAYSOCK WAYLAND_DISPLAY XDG_RUNTIME_DIR=$runtime
# XWayland starts on its first client; sway knows the display name from the start.
swaymsg "exec echo \$DISPLAY > $runtime/display" >/dev/null
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.1; done
DISPLAY=$(cat "$runtime/display")
export DISPLAY
for _ in $(seq 150); do
  "${as_sway[@]}" env DISPLAY="$DISPLAY" xhost +si:localuser:root >/dev/null 2>&1 && break
  sleep 0.1
done

# Button 1 of panel 1 starts the stamp program and carries F9 without modifiers. A first
# run on the headless display writes the table file and answers its notice.
mkdir -p "$work/windows"
printf '[butsys]\nusenum=1\n[user1]\npanel=Bench\nbutton1=Stamp\ncmd1=%s\narg1=%s\nsarg1=3\nbhotkey1=1\nhotkey1=120\nmodkey1=0\n' \
  "$bin/tolvex-stamp" "$work/launches" >"$work/windows/Tolvex.ini"
echo 'click MSGBOX 1' | env -u SWAYSOCK "$bin/tolvex-host" --display headless --windir "$work/windows" --script - >/dev/null

foot -e sh -c 'stty raw -echo; exec cat >/dev/null' >"$work/foot.log" 2>&1 &
pids+=($!)
"$bin/tolvex-x11-keylog" "$work/keylog" &
pids+=($!)
for _ in $(seq 100); do
  tree=$(swaymsg -t get_tree)
  grep -q '"app_id": "foot"' <<<"$tree" && grep -q '"name": "keylog"' <<<"$tree" && break
  sleep 0.1
done

lines() { [ -e "$1" ] && wc -l <"$1" || echo 0; }

# Median and 90th percentile of the nanosecond figures on standard input, in ms.
summary() {
  sort -n | awk '{v[NR] = $1} END {
    m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.9 + 0.999)];
    printf "%.2f %.2f %d\n", m / 1e6, p / 1e6, NR }'
}

declare -A median p90 count

sender=${TOLVEX_BENCH_SENDER:-wtype}
if [ "$sender" = keyboard ]; then
  [ -x "$bin/tolvex-wayland-keyboard" ] || { echo "$bin/tolvex-wayland-keyboard is missing" >&2; exit 2; }
  pause_ms=0
  coproc KEYBOARD { "$bin/tolvex-wayland-keyboard" us "" 0; }
  pids+=($KEYBOARD_PID)
  read -r ready <&"${KEYBOARD[0]}"
  [ "$ready" = ready ] || { echo "the virtual keyboard did not start" >&2; exit 1; }
fi

send_f9() {
  if [ "$sender" = keyboard ]; then
    echo "press 75" >&"${KEYBOARD[1]}"
    read -r _ <&"${KEYBOARD[0]}"
    "$bin/tolvex-stamp" "$work/sent"
    echo "release 75" >&"${KEYBOARD[1]}"
    read -r _ <&"${KEYBOARD[0]}"
  else
    "$bin/tolvex-stamp" "$work/sent"
    wtype -s "$pause_ms" -k F9
  fi
}

presses_to() { # name focus-criteria launches-file
  local name=$1 launches=$3
  rm -f "$launches" "$work/sent"
  swaymsg "$2 focus" >/dev/null
  for i in $(seq "$presses"); do
    send_f9
    for _ in $(seq 200); do [ "$(lines "$launches")" -ge "$i" ] && break; sleep 0.01; done
  done
  paste "$work/sent" "$launches" |
    awk -v pause="$pause_ms" '{print int(($2 - $1) * 1e9 - pause * 1e6)}' >"$work/$name.ns"
  read -r median[$name] p90[$name] count[$name] < <(summary <"$work/$name.ns")
}

with_host() { # name focus-criteria host-environment...
  local name=$1 focus=$2
  shift 2
  env "$@" "$bin/tolvex-host" --windir "$work/windows" --socket "$work/control" >"$work/$name.log" 2>&1 &
  local host=$!
  pids+=($host)
  for _ in $(seq 100); do
    "$bin/tolvex-ctl" --socket "$work/control" status >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  presses_to "$name" "$focus" "$work/launches"
  kill -TERM "$host"
  wait "$host" 2>/dev/null || true
}

with_host compositor '[app_id="foot"]' TOLVEX_COMPOSITOR=on
with_host x11 '[title="^keylog$"]' TOLVEX_COMPOSITOR=off
# The compositor alone: its own release binding, as the host makes, starts the program
# (through sh, as its user).
swaymsg "bindsym --release F9 exec $bin/tolvex-stamp $runtime/launches" >/dev/null
presses_to sway '[app_id="foot"]' "$runtime/launches"

echo "| route | focused client | F9 sent ($sender) to program running, median | 90th percentile | presses |"
echo "|---|---|---|---|---|"
echo "| compositor binding (sway IPC) | foot (Wayland) | ${median[compositor]} ms | ${p90[compositor]} ms | ${count[compositor]} |"
echo "| X11 (XInput2 raw keys) | an X client on XWayland | ${median[x11]} ms | ${p90[x11]} ms | ${count[x11]} |"
echo "| sway's own bindsym exec (through sh), no host | foot (Wayland) | ${median[sway]} ms | ${p90[sway]} ms | ${count[sway]} |"
