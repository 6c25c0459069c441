#!/usr/bin/env bash
# Signals while a disk frame renders on a real terminal (tmux): Ctrl-C completes the frame
# and exits with 130, SIGTERM and SIGHUP leave the old file; every way out gives the
# terminal back in its own modes (line editing and echo on). Closed standard input is no
# hang either. Skipped where tmux is missing.
set -uo pipefail
kelmora=$1
command -v tmux > /dev/null || { echo "tmux missing: skipped"; exit 0; }
work=$(mktemp -d)
socket="kelmora-signals-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cat > slow.par <<'PAR'
mode: disk
file: g.pcx
width: 2000
height: 2000
iterations: 30000
x1: -0.3
x2: -0.1
y1: -0.1
y2: 0.1
PAR
status=0
fail() { echo "FAIL: $*"; status=1; }

# Waiting for an event: the command is run until it succeeds. The limit is 10 seconds on
# an idle machine, stretched by the processes that want a core per core, and three times
# that for a sanitizer build.
slowdown=$(awk -v cores="$(nproc)" '{ split($4, r, "/"); f = ($1 > r[1] ? $1 : r[1]) / cores; print (f < 1 ? 1 : f) }' /proc/loadavg)
ldd "$kelmora" 2>/dev/null | grep -q libasan && slowdown=$(awk -v f="$slowdown" 'BEGIN { print 3 * f }')
limit_seconds=$(awk -v f="$slowdown" 'BEGIN { print int(10 * f + 0.5) }')
wait_until() {
  local steps=$((limit_seconds * 20))
  for ((n = 0; n < steps; n++)); do "$@" && return 0; sleep 0.05; done
  "$@"
}
pane_shows() { tmux -L "$socket" capture-pane -p 2>/dev/null | grep -qF -- "$1"; }
frame_under_way() { pane_shows "Rendering..." && ls -a | grep -q partial; }

# The pane runs kelmora through a script that leaves its process id behind.
cat > run.sh <<RUN
echo \$\$ > kelmora.pid
exec '$kelmora' --threads 2 slow.par
RUN
for case in INT:130 TERM:143 HUP:129; do
  sig=${case%%:*}
  want=${case##*:}
  rm -f rc.txt stty.txt kelmora.pid
  echo "old picture" > g.pcx
  tmux -L "$socket" new-session -d -x 100 -y 30 \
    "cd '$work'; sh run.sh; echo \$? > rc.txt; stty -a > stty.txt; sleep 30"
  # The space bar passes the overwrite guard at once; the signal comes while the frame is
  # being computed.
  wait_until pane_shows "seconds to comply" || fail "$sig: no overwrite guard"
  tmux -L "$socket" send-keys ' '
  wait_until frame_under_way || fail "$sig: the frame did not start"
  pid=$(cat kelmora.pid 2>/dev/null)
  [ -n "$pid" ] || { fail "$sig: kelmora not running"; tmux -L "$socket" kill-server; continue; }
  kill -"$sig" "$pid"
  wait_until test -s stty.txt || fail "$sig: kelmora did not end"
  tmux -L "$socket" kill-server 2>/dev/null
  [ "$(cat rc.txt 2>/dev/null)" = "$want" ] || fail "$sig: exit code $(cat rc.txt 2>/dev/null), wanted $want"
  grep -q -- ' icanon' stty.txt && ! grep -q -- '-icanon' stty.txt || fail "$sig: line editing left off"
  grep -qE -- '(^| )echo( |$)' stty.txt || fail "$sig: echo left off"
  if [ "$sig" = INT ]; then
    [ "$(tail -c 769 g.pcx | head -c 1 | od -An -tx1 | tr -d ' ')" = "0c" ] || fail "INT: the frame was not completed with its palette"
  else
    [ "$(cat g.pcx)" = "old picture" ] || fail "$sig: the old file was not left as it was"
  fi
  ls -a | grep -q partial && fail "$sig: a temporary file was left behind"
done

# Standard input closed: the menus end as Alt+X does, at once.
timeout "$limit_seconds" "$kelmora" <&- > /dev/null 2>&1
rc=$?
[ "$rc" = 0 ] || fail "closed standard input: exit code $rc"
exit $status
