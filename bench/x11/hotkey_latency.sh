#!/usr/bin/env bash
# Hotkey latency and idle memory of tolvex-host with its bar against sxhkd and xbindkeys,
# all bound to F9 on release and starting the same program, on one private Xvfb.
# The clock is read by an already connected XTEST sender just before it sends the key
# release, and again first thing in the started program (tolvex-stamp).
# Usage: bench/x11/hotkey_latency.sh [BUILD_DIR] [PRESSES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
presses=${2:-40}
bin=$build/bin
for tool in Xvfb xdotool sxhkd xbindkeys; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package of that name)" >&2; exit 2; }
done
for program in tolvex-host tolvex-stamp tolvex-xtest-sender tolvex-bench-bare-observer \
  libtolvex-x11.so; do
  [ -e "$bin/$program" ] || { echo "$bin/$program is missing: build first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>"$work/xvfb.log")
pids+=($!)
read -r -t 15 number <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number

resident_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

# Median and 90th percentile of the microsecond figures on standard input, in ms.
summary() {
  sort -n | awk '{v[NR] = $1} END {
    m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.9 + 0.999)];
    printf "%.2f %.2f %d\n", m / 1000, p / 1000, NR }'
}

declare -A median p90 count memory idle

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() { # name pid stampfile
  sleep 1
  local before
  before=$(cpu_ticks "$2")
  sleep 3
  idle[$1]=$(( ($(cpu_ticks "$2") - before) * 10 ))
  "$bin/tolvex-xtest-sender" F9 "$presses" "$3" >"$work/$1.us"
  read -r median[$1] p90[$1] count[$1] < <(summary <"$work/$1.us")
  sleep 1
  memory[$1]=$(awk -v kb="$(resident_kb "$2")" 'BEGIN {printf "%.1f", kb / 1024}')
  kill "$2"
  wait "$2" 2>/dev/null || true
}

# Tolvex: button 1 of panel 1 starts the stamp program and carries F9 without modifiers.
mkdir -p "$work/windows"
{
  printf '[butsys]\nusenum=2\n[user1]\npanel=Bench\n'
  printf 'button1=Stamp\ncmd1=%s\narg1=%s\nsarg1=3\nbhotkey1=1\nhotkey1=120\nmodkey1=0\n' \
    "$bin/tolvex-stamp" "$work/tolvex.stamps"
} >"$work/windows/Tolvex.ini"
"$bin/tolvex-host" --display x11 --windir "$work/windows" >"$work/host.log" 2>&1 &
host=$!
pids+=($host)
# The first start writes the table file and says so; OK dismisses the notice.
for _ in $(seq 100); do
  notice=$(xdotool search --onlyvisible --name '^Alert$' 2>/dev/null | tail -1 || true)
  [ -n "$notice" ] && { xdotool mousemove --window "$notice" 5 5 key Return; break; }
  sleep 0.1
done
for _ in $(seq 100); do
  [ -e "$work/windows/tl.tl" ] && xdotool search --onlyvisible --name '^Tolvex$' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool mousemove 1000 900 # the keys go to no window of ours
measure tolvex "$host" "$work/tolvex.stamps"

printf '@F9\n    %s %s\n' "$bin/tolvex-stamp" "$work/sxhkd.stamps" >"$work/sxhkdrc"
sxhkd -c "$work/sxhkdrc" >"$work/sxhkd.log" 2>&1 &
pids+=($!)
measure sxhkd $! "$work/sxhkd.stamps"

printf '"%s %s"\n    release + F9\n' "$bin/tolvex-stamp" "$work/xbindkeys.stamps" >"$work/xbindkeysrc"
xbindkeys -n -f "$work/xbindkeysrc" >"$work/xbindkeys.log" 2>&1 &
pids+=($!)
measure xbindkeys $! "$work/xbindkeys.stamps"

"$bin/tolvex-bench-bare-observer" "$bin/tolvex-stamp" "$work/bare.stamps" &
pids+=($!)
measure bare $! "$work/bare.stamps"

echo "| program | key release to program running, median | 90th percentile | presses | idle resident memory | processor time in 3 idle seconds |"
echo "|---|---|---|---|---|---|"
for name in tolvex sxhkd xbindkeys bare; do
  label=$name
  [ "$name" = tolvex ] && label="tolvex-host with its bar"
  [ "$name" = bare ] && label="bare XInput2 observer with posix_spawn (the limit)"
  echo "| $label | ${median[$name]} ms | ${p90[$name]} ms | ${count[$name]} | ${memory[$name]} MB | ${idle[$name]} ms |"
done
