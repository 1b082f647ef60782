#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each (default 10), one after another,
# or all at once with --parallel. New inputs go to a scratch corpus; the seeds in
# fuzz/corpus/<target>/ are only read. Findings are written to the findings folder
# (default: BUILD/fuzz-findings) and make the script fail.
#   fuzz/run.sh build-fuzz            # the short run of ./test.sh
#   fuzz/run.sh build-fuzz 600 --parallel
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD [SECONDS] [--parallel]}
seconds=${2:-10}
parallel=${3:-}
findings=${TOLVEX_FUZZ_FINDINGS:-$build/fuzz-findings}
work=${TOLVEX_FUZZ_WORK:-$build/fuzz-work}
mkdir -p "$findings" "$work"

run_one() {
  local binary=$1 name
  name=$(basename "$binary")
  name=${name#fuzz-}
  mkdir -p "$work/$name" "$here/corpus/$name"
  local dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "${dict[@]}" "$work/$name" "$here/corpus/$name" \
      >"$work/$name.log" 2>&1; then
    echo "fuzz-$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" \
      | grep -o '[0-9]*$') runs in ${seconds}s, no finding"
  else
    echo "fuzz-$name: FINDING (see $work/$name.log and $findings/)" >&2
    tail -n 40 "$work/$name.log" >&2
    return 1
  fi
}

status=0
pids=()
for binary in "$build"/bin/fuzz-*; do
  [ -x "$binary" ] || continue
  if [ "$parallel" = --parallel ]; then
    run_one "$binary" & pids+=($!)
  else
    run_one "$binary" || status=1
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
