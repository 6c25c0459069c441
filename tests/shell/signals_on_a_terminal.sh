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

for case in INT:130 TERM:143 HUP:129; do
  sig=${case%%:*}
  want=${case##*:}
  rm -f rc.txt stty.txt
  echo "old picture" > g.pcx
  # The space bar passes the overwrite guard at once.
  tmux -L "$socket" new-session -d -x 100 -y 30 \
    "cd '$work'; '$kelmora' --threads 2 slow.par; echo \$? > rc.txt; stty -a > stty.txt; sleep 30"
  sleep 1
  tmux -L "$socket" send-keys ' '
  sleep 1.5
  pid=$(pgrep -n -f "$kelmora --threads 2 slow.par")
  [ -n "$pid" ] || { fail "$sig: kelmora not running"; tmux -L "$socket" kill-server; continue; }
  kill -"$sig" "$pid"
  for _ in $(seq 100); do [ -s stty.txt ] && break; sleep 0.1; done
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
timeout 20 "$kelmora" <&- > /dev/null 2>&1
rc=$?
[ "$rc" = 0 ] || fail "closed standard input: exit code $rc"
exit $status
