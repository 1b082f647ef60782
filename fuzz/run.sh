#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each (default 10), one after another,
# or with --parallel JOBS at a time (all at once without JOBS), each on a core of its own.
# New inputs go to a scratch corpus; the seeds in fuzz/corpus/<target>/ are only read.
# Findings are written to the findings folder (default: BUILD/fuzz-findings) and make the
# script fail.
#   fuzz/run.sh build-fuzz 10 --parallel 2   # the short run of ./test.sh on two cores
#   fuzz/run.sh build-fuzz 600 --parallel
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD [SECONDS] [--parallel [JOBS]]}
seconds=${2:-10}
parallel=${3:-}
jobs=${4:-0} # 0: no limit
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

# Every fuzz_<name>.cpp is a target: one the build lacks fails the run, never goes unrun.
status=0
running=0
for source in "$here"/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  binary=$build/bin/fuzz-${name#fuzz_}
  if [ ! -x "$binary" ]; then
    echo "fuzz-${name#fuzz_}: not built in $build" >&2
    status=1
    continue
  fi
  if [ "$parallel" != --parallel ]; then
    run_one "$binary" || status=1
    continue
  fi
  if [ "$jobs" -gt 0 ] && [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$binary" &
  running=$((running + 1))
done
for ((; running > 0; running--)); do
  wait -n || status=1
done
exit $status
