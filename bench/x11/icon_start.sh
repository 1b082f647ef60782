#!/usr/bin/env bash
# What icons cost a start: tolvex-host with its bar on a private Xvfb, started and ended
# by a one-line script, with 99 panels whose buttons all name icons of the installed icon
# theme (and some image files), against the same panels without icons: once with the
# drawn icons kept from the start before, once with none kept (every SVG drawn anew).
# Starts alternate; the medians and their ratios are printed.
# Usage: bench/x11/icon_start.sh [BUILD_DIR] [STARTS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
starts=${2:-30}
bin=$build/bin
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian package xvfb)" >&2; exit 2; }
for program in tolvex-host libtolvex-x11.so; do
  [ -e "$bin/$program" ] || { echo "$bin/$program is missing: build first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${TOLVEX_BENCH_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>"$work/xvfb.log")
pids+=($!)
read -r -t 15 number <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number

# The largest installed theme of these, as the user's; its application icons by name.
theme=hicolor
for candidate in breeze Adwaita; do
  [ -f "/usr/share/icons/$candidate/index.theme" ] && { theme=$candidate; break; }
done
mapfile -t names < <(find "/usr/share/icons/$theme" "/usr/share/icons/hicolor" -path '*apps*' \
  \( -name '*.png' -o -name '*.svg' \) -printf '%f\n' | sed 's/\.[a-z]*$//' | sort -u | head -200)
[ ${#names[@]} -ge 12 ] || { echo "too few icons in /usr/share/icons/$theme" >&2; exit 2; }
mkdir -p "$work/config/gtk-3.0"
printf '[Settings]\ngtk-icon-theme-name=%s\n' "$theme" >"$work/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME=$work/config XDG_CURRENT_DESKTOP= XDG_CACHE_HOME=$work/cache

# 99 panels of 12 programmed buttons; with icons, every fourth one an image file by path.
write_settings() { # folder with-icons
  mkdir -p "$1"
  {
    printf '[butsys]\nusenum=99\n'
    for ((p = 1; p <= 99; p++)); do
      printf '[user%d]\npanel=Panel %d\n' "$p" "$p"
      for ((b = 1; b <= 12; b++)); do
        printf 'button%d=App %d\ncmd%d=true\narg%d=none\nsarg%d=0\n' "$b" "$b" "$b" "$b" "$b"
        printf 'bhotkey%d=0\nhotkey%d=0\nmodkey%d=0\n' "$b" "$b" "$b"
        if [ "$2" = yes ]; then
          if ((b % 4 == 0)); then
            file=$PWD/desktop/tolvex.svg
            ((b == 8)) && file=$PWD/desktop/tolvex-48.png
            printf 'icon%d=%s\n' "$b" "$file"
          else
            printf 'icon%d=%s\n' "$b" "${names[$(((p * 12 + b) % ${#names[@]}))]}"
          fi
        fi
      done
    done
  } >"$1/Tolvex.ini"
}
write_settings "$work/plain" no
write_settings "$work/icons" yes
echo 'click MSGBOX 1' >"$work/first.tsc" # the table file's notice, once
echo 'expect-open PANBAR' >"$work/start.tsc"
for kind in plain icons; do
  "$bin/tolvex-host" --display x11 --windir "$work/$kind" --script "$work/first.tsc" \
    >/dev/null 2>"$work/$kind.err"
done

now_us() { echo $((${EPOCHREALTIME/./})); }
for ((i = 0; i < starts; i++)); do
  for kind in plain icons cold; do
    folder=$kind
    [ "$kind" = cold ] && { folder=icons; rm -rf "$work/cache"; }
    before=$(now_us)
    "$bin/tolvex-host" --display x11 --windir "$work/$folder" --script "$work/start.tsc" \
      >/dev/null 2>>"$work/$kind.err"
    echo $(($(now_us) - before)) >>"$work/$kind.us"
  done
done
median() { sort -n "$1" | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'; }
plain=$(median "$work/plain.us")
icons=$(median "$work/icons.us")
cold=$(median "$work/cold.us")
echo "icon theme: $theme (${#names[@]} application icons by name)"
echo "start to end of a bar without icons, median of $starts:  $plain ms"
echo "with 99 panels of icons, the drawn icons kept:         $icons ms"
echo "with 99 panels of icons, none kept:                    $cold ms"
awk -v a="$icons" -v c="$cold" -v b="$plain" \
  'BEGIN {printf "ratio kept: %.3f, ratio none kept: %.3f\n", a / b, c / b}'
if grep -q "cannot show" "$work/icons.err"; then
  echo "icons that could not be shown:" >&2
  sort -u "$work/icons.err" | grep "cannot show" >&2
fi
