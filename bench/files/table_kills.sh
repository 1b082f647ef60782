#!/usr/bin/env bash
# Kills of tolvex-host while it rewrites the hotkey table file at start. Each start finds a
# table file of another panel count, so it builds the table from the settings file and
# writes the file anew; the host is killed (SIGKILL) at a random moment of its start. A
# table file left shorter than a whole table (an empty file, the count alone) loads as
# "every hotkey off" at the next start.
# Usage: bench/files/table_kills.sh [BUILD_DIR] [KILLS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
kills=${2:-400}
bin=$build/bin
[ -x "$bin/tolvex-host" ] || { echo "$bin/tolvex-host is missing: build first" >&2; exit 2; }
command -v perl >/dev/null || { echo "perl is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH=$bin TOLVEX_WINDIR=$work/windows TOLVEX_DISPLAY=headless
mkdir -p "$TOLVEX_WINDIR"
printf 'click MSGBOX 1\nclick MSGBOX 1\n' >"$work/first.tsc"
"$bin/tolvex-host" --script "$work/first.tsc" >/dev/null
"$bin/tolvex-ini" set butsys usenum 3 >/dev/null
# The table of the two panels the first start wrote: the count 2 does not fit 3 panels.
cp "$TOLVEX_WINDIR/tl.tl" "$work/misfit.tl"
printf 'click MSGBOX 1\n' >"$work/start.tsc"

# A start takes a few milliseconds; the kills fall over twice that.
perl -MTime::HiRes=usleep,time -e '
  my ($host, $script, $table, $misfit, $kills) = @ARGV;
  my $t0 = time; system($host, "--script", $script) == 0 or die "the host failed\n";
  my $span = int(2e6 * (time - $t0)) + 1000;
  my ($short, $whole, $old, $new) = (0, 0, 0, 0);
  for my $n (1 .. $kills) {
    system("cp", $misfit, $table) == 0 or die;
    my $pid = fork // die;
    if (!$pid) { open STDOUT, ">/dev/null"; exec $host, "--script", $script; exit 127 }
    usleep(int(rand($span)));
    kill "KILL", $pid; waitpid $pid, 0;
    my $size = -s $table // 0;
    if ($size < 7202) { $short++; next }
    open my $f, "<", $table or die; binmode $f; read $f, my $count, 2; close $f;
    (unpack("v", $count) == 3) ? $new++ : $old++;
  }
  printf "kills during the table rewrite: %d; tables left short: %d; old: %d; new: %d\n",
    $kills, $short, $old, $new;
' "$bin/tolvex-host" "$work/start.tsc" "$TOLVEX_WINDIR/tl.tl" "$work/misfit.tl" "$kills"
