#!/usr/bin/env bash
# Saves of a text editor that takes no lock, against writers that flush under the settings
# lock. The editor does what editors do: it reads the file, adds its change (a section of
# its own for each save), writes a temporary file beside it and renames that over the
# file. Meanwhile WRITERS loops of tolvex-ini set keys of their own. At the end every save
# of the editor should still be in the file.
# Usage: bench/files/editor_saves.sh [BUILD_DIR] [SAVES] [WRITERS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
saves=${2:-200}
writers=${3:-6}
bin=$build/bin
[ -x "$bin/tolvex-ini" ] || { echo "$bin/tolvex-ini is missing: build first" >&2; exit 2; }
export LD_LIBRARY_PATH=$bin

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ini=$work/Tolvex.ini
printf '[butsys]\nusenum=2\n' >"$ini"

for w in $(seq 1 "$writers"); do
  (
    n=0
    while [ ! -e "$work/stop" ]; do
      n=$((n + 1))
      "$bin/tolvex-ini" --file "$ini" set "writer$w" "key$n" "value$n" >/dev/null 2>&1 || true
    done
  ) &
  pids+=($!)
done

for s in $(seq 1 "$saves"); do
  { cat "$ini"; printf '[edit %d]\nsaved=1\n' "$s"; } >"$work/.Tolvex.ini.edit"
  mv "$work/.Tolvex.ini.edit" "$ini"
  sleep 0.005
done
touch "$work/stop"
wait "${pids[@]}" 2>/dev/null || true
pids=()

kept=$(grep -c '^\[edit [0-9]*\]$' "$ini" || true)
echo "editor saves lost: $((saves - kept)) of $saves against $writers writers"
