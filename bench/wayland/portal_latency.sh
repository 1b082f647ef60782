#!/usr/bin/env bash
# Hotkey latency under a headless KWin with XWayland and the desktop portal, both routes
# in one run: F9 typed through KWin's fake input to the started program running, through
# the portal's global shortcut (the host as a Plasma session starts it) and through the
# X11 route (the same host with TOLVEX_COMPOSITOR=off); an X client on XWayland has the
# focus in both.
# An already connected fake input sender reads the clock just before it sends the key
# event that fires the hotkey (the press for the portal, whose Activated comes with the
# press; the release for X11, where the hook fires on the release), and the started
# program (tolvex-stamp) reads it first thing.
# Usage: bench/wayland/portal_latency.sh [BUILD_DIR] [PRESSES]   (TOLVEX_BENCH_KEEP=1 keeps
# the work folders, with every program's log, for a look afterwards)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
presses=${2:-40}
bin=$build/bin
for tool in kwin_wayland dbus-daemon dbus-send Xwayland xhost setpriv; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: see tools/setup-packages.sh" >&2; exit 2; }
done
for program in tolvex-host tolvex-stamp tolvex-x11-keylog tolvex-kwin-keys libtolvex-x11.so; do
  [ -e "$bin/$program" ] || { echo "$bin/$program is missing: build first" >&2; exit 2; }
done
service_program() { sed -n 's/^Exec=\([^ ]*\).*/\1/p' "/usr/share/dbus-1/services/$1.service"; }
backend=$(service_program org.freedesktop.impl.portal.desktop.kde)
frontend=$(service_program org.freedesktop.portal.Desktop)
[ -x "$backend" ] && [ -x "$frontend" ] || { echo "xdg-desktop-portal(-kde) is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
runtime=$(mktemp -d /tmp/tolvex-bench-kwin-XXXXXX)
chmod 700 "$runtime"
chmod 755 "$work"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  sleep 0.3
  [ -n "${TOLVEX_BENCH_KEEP:-}" ] || rm -rf "$work" "$runtime"
}
trap cleanup EXIT

# KWin refuses root's file capability in a container and runs as nobody when we are root;
# its copy carries no capability.
as_kwin=()
if [ "$(id -u)" -eq 0 ]; then
  as_kwin=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown 65534:65534 "$runtime"
fi
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
cp "$bin/tolvex-kwin-keys" "$work/tolvex-kwin-keys"

# A session bus that both users may reach.
cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
exec 3< <(exec dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=1 2>"$work/bus.log")
pids+=($!)
read -r -t 10 address <&3 || { echo "dbus-daemon did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$address

let_in=""
[ "$(id -u)" -eq 0 ] && let_in='xhost +si:localuser:root >/dev/null'
printf '#!/bin/sh\n%s\necho "$DISPLAY" > %s/ready.tmp && mv %s/ready.tmp %s/ready\n' \
  "$let_in" "$runtime" "$runtime" "$runtime" >"$work/ready.sh"
chmod 755 "$work/ready.sh"
"${as_kwin[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
  DBUS_SESSION_BUS_ADDRESS="$address" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 XDG_CURRENT_DESKTOP=KDE \
  KWIN_COMPOSE=Q "$work/kwin_wayland" --virtual --no-lockscreen --xwayland --socket wayland-bench \
  "$work/ready.sh" >"$work/kwin.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -e "$runtime/ready" ] && break; sleep 0.05; done
[ -e "$runtime/ready" ] || { echo "KWin did not come up:" >&2; cat "$work/kwin.log" >&2; exit 1; }
export DISPLAY=$(cat "$runtime/ready") XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-bench \
  XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
unset SWAYSOCK

has_owner() {
  dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q "boolean true"
}
start_portal() { # program name log
  HOME=$work XDG_CONFIG_HOME=$work/.config QT_QPA_PLATFORM=wayland "$1" >"$work/$3.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do has_owner "$2" && return; sleep 0.05; done
  echo "$2 did not come up" >&2
  exit 1
}
start_portal "$backend" org.freedesktop.impl.portal.desktop.kde backend
start_portal "$frontend" org.freedesktop.portal.Desktop portal

# Button 1 of panel 1 starts the stamp program and carries F9 without modifiers. A first
# run on the headless display writes the table file and answers its notice.
mkdir -p "$work/windows"
printf '[butsys]\nusenum=1\n[user1]\npanel=Bench\nbutton1=Stamp\ncmd1=%s\narg1=%s\nsarg1=3\nbhotkey1=1\nhotkey1=120\nmodkey1=0\n' \
  "$bin/tolvex-stamp" "$work/launches" >"$work/windows/Tolvex.ini"
echo 'click MSGBOX 1' | env -u DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE=x11 \
  "$bin/tolvex-host" --display headless --windir "$work/windows" --script - >/dev/null

# Median and 90th percentile of the nanosecond figures on standard input, in ms.
summary() {
  sort -n | awk '{v[NR] = $1} END {
    m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.9 + 0.999)];
    printf "%.2f %.2f %d\n", m / 1e6, p / 1e6, NR }'
}

declare -A median p90 count

keys() { "${as_kwin[@]}" env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-bench "$work/tolvex-kwin-keys" "$@"; }

with_host() { # name fires-on(down|up) ready-line host-environment...
  local name=$1 fires=$2 ready=$3
  shift 3
  rm -f "$work/launches" "$work/sent"
  env TOLVEX_COMPOSITOR_TRACE=1 "$@" "$bin/tolvex-host" --windir "$work/windows" \
    --socket "$work/control" >"$work/$name.log" 2>&1 &
  local host=$!
  pids+=($host)
  for _ in $(seq 200); do grep -q "$ready" "$work/$name.log" && break; sleep 0.05; done
  sleep 0.5
  # The X client takes the focus back from the bar's windows.
  "$bin/tolvex-x11-keylog" "$work/keylog" &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$work/keylog" 2>/dev/null && break; sleep 0.05; done
  touch "$work/launches"
  chmod 666 "$work/launches" 2>/dev/null || true
  local steps=()
  for i in $(seq "$presses"); do
    if [ "$fires" = down ]; then
      steps+=(stamp "$work/sent" down f9 lines "$work/launches" "$i" sleep 30 up f9 sleep 60)
    else
      steps+=(down f9 sleep 30 stamp "$work/sent" up f9 lines "$work/launches" "$i" sleep 60)
    fi
  done
  keys "${steps[@]}"
  paste "$work/sent" "$work/launches" | awk '{print int(($2 - $1) * 1e9)}' >"$work/$name.ns"
  read -r median[$name] p90[$name] count[$name] < <(summary <"$work/$name.ns")
  kill -TERM "$host"
  wait "$host" 2>/dev/null || true
}

# The sender runs as KWin's user: it writes the time where that user may.
chmod 777 "$work"
with_host portal down "portal: bound 1" TOLVEX_COMPOSITOR=on
with_host x11 up "route x11" TOLVEX_COMPOSITOR=off

echo "| route | key event that fires | to program running, median | 90th percentile | presses |"
echo "|---|---|---|---|---|"
echo "| desktop portal (KWin global shortcut) | press | ${median[portal]} ms | ${p90[portal]} ms | ${count[portal]} |"
echo "| X11 (XInput2 raw keys through XWayland) | release | ${median[x11]} ms | ${p90[x11]} ms | ${count[x11]} |"
