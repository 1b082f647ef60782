#!/usr/bin/env bash
# How long SIGTERM takes to end tolvex-host when a FIFO stands in place of one of its files
# (the settings file, the table file, the exec log), and when it waits for the settings
# lock, which another process holds, to save a change. The host reads its script from a
# pipe that stays open, so it waits for input as a bar on a desktop does; half a second
# after its start it gets SIGTERM, and the time until it has ended is measured (at most
# LIMIT seconds, after which it is killed).
# Usage: bench/files/sigterm_waits.sh [BUILD_DIR] [LIMIT]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
limit=${2:-10}
bin=$build/bin
[ -x "$bin/tolvex-host" ] || { echo "$bin/tolvex-host is missing: build first" >&2; exit 2; }
command -v perl >/dev/null || { echo "perl is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/tolvex-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH=$bin TOLVEX_DISPLAY=headless

for place in Tolvex.ini tl.tl exec-log lock; do
  export TOLVEX_WINDIR=$work/$place
  mkdir -p "$TOLVEX_WINDIR"
  printf 'click MSGBOX 1\nclick MSGBOX 1\n' >"$work/first.tsc"
  "$bin/tolvex-host" --script "$work/first.tsc" >/dev/null
  log=$work/$place.log
  line=""
  case $place in
    exec-log) mkfifo "$log"; line=$'click PANBAR 1540\n' ;;
    lock) line=$'click PANBAR 1537\ntype CUSTOMDLG 434 "Waits"\nclick CUSTOMDLG 437\n' ;;
    *) rm -f "$TOLVEX_WINDIR/$place"; mkfifo "$TOLVEX_WINDIR/$place" ;;
  esac
  perl -MTime::HiRes=usleep,time -MPOSIX=:sys_wait_h -MFcntl=:flock -e '
    my ($host, $log, $limit, $place, $line, $windir) = @ARGV;
    my $lock;
    if ($place eq "lock") {
      open $lock, ">>", "$windir/.tolvex.lock" or die; flock $lock, LOCK_EX or die;
    }
    pipe(my $read, my $write) or die;
    my $pid = fork // die;
    if (!$pid) {
      close $write; open STDIN, "<&", $read; open STDOUT, ">/dev/null"; open STDERR, ">/dev/null";
      exec $host, "--exec-log", $log, "--script", "-"; exit 127;
    }
    close $read;
    syswrite $write, $line;
    usleep(500000);
    my $t0 = time;
    kill "TERM", $pid;
    my $ended;
    while (time - $t0 < $limit) {
      if (waitpid($pid, WNOHANG) == $pid) { $ended = time - $t0; last }
      usleep(200);
    }
    my $what = $place eq "lock" ? "waiting for the settings lock" : "FIFO in place of $place";
    if (defined $ended) {
      printf "%s: SIGTERM ended the host in %.1f ms\n", $what, 1000 * $ended;
    } else {
      kill "KILL", $pid; waitpid $pid, 0;
      printf "%s: the host had not ended %d s after SIGTERM\n", $what, $limit;
    }
  ' "$bin/tolvex-host" "$log" "$limit" "$place" "$line" "$TOLVEX_WINDIR"
done
