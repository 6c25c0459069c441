#!/usr/bin/env bash
# Signals on a real terminal (tmux, an interactive dash with job control in it), the
# way a user meets them. While a disk frame renders: Ctrl-C completes the frame and
# exits with 130; Ctrl-\, SIGTERM, SIGHUP, SIGUSR1, SIGALRM and a real-time signal leave
# the old file and no temporary file; every way out gives the terminal back in its own
# modes (line editing and echo on). Ctrl-Z stops with the terminal given back, and `fg`
# takes it again (raw keys) and the frame goes on; the same in the menus, whose screen
# comes back whole. Closed standard input is no hang either. Skipped where tmux is missing.
set -uo pipefail
kelmora=$1
command -v tmux > /dev/null && command -v dash > /dev/null || { echo "tmux or dash missing: skipped"; exit 0; }
work=$(mktemp -d)
socket="kelmora-signals-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }' EXIT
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
# Runs a command as one job: its process id in "pid", its exit code in "rc.txt" once it
# has really ended (a stop in between is no end). Ctrl-C and Ctrl-\ are Kelmora's.
cat > job.sh <<'JOB'
trap : INT QUIT
sh -c 'echo $$ > pid; exec "$@"' job "$@"
echo $? > rc.txt
JOB
status=0
fail() { echo "FAIL: $*"; status=1; }

# Waiting for an event: the condition is polled every 50 ms until it holds. The limit is
# 10 seconds on an idle machine, stretched by the processes that want a core per core,
# and three times that for a sanitizer build.
slowdown=$(awk -v cores="$(nproc)" '{ split($4, r, "/"); f = ($1 > r[1] ? $1 : r[1]) / cores; print (f < 1 ? 1 : f) }' /proc/loadavg)
ldd "$kelmora" 2>/dev/null | grep -q libasan && slowdown=$(awk -v f="$slowdown" 'BEGIN { print 3 * f }')
limit_seconds=$(awk -v f="$slowdown" 'BEGIN { print int(10 * f + 0.5) }')
wait_until() {
  local steps=$((limit_seconds * 20)) n
  for ((n = 0; n < steps; n++)); do eval "$1" && return 0; sleep 0.05; done
  eval "$1"
}
t() { tmux -L "$socket" "$@"; }
screen_has() { t capture-pane -p -t k | grep -qF -- "$1"; }
# The shell's report of a stopped job, one more than before.
stops_shown() { t capture-pane -p -t k | grep -c "Stopped"; }
# Kelmora itself stopped (the shell reports the job once the job's first process is).
kelmora_stopped() { ps -o stat= -p "$(kelmora_pid)" | grep -q '^T'; }
# The pane's terminal modes, read from outside as the user's shell would see them.
modes() { stty -a < "$(t display -p -t k '#{pane_tty}')"; }
cooked() { modes | grep -qE -- '(^| )icanon( |;|$)' && modes | grep -qE -- '(^| )echo( |;|$)'; }
raw() { modes | grep -qE -- '(^| )-icanon( |;|$)' && modes | grep -qE -- '(^| )-echo( |;|$)'; }
# An interactive dash in a 100 × 30 terminal; `run` types a command line into it. Dash,
# as it keeps no line editor and does not reset the terminal after a job: what a program
# leaves behind is what the next command line gets.
start_shell() {
  t kill-server 2> /dev/null
  t -f /dev/null new-session -d -s k -x 100 -y 30 -c "$work" \
    "env -i PATH='$PATH' HOME='$work' TERM=screen-256color LANG=C.UTF-8 PS1='ready> ' dash -i"
  t set -g status off
  wait_until 'screen_has "ready>"'
}
run() { t send-keys -t k -l "$1"; t send-keys -t k Enter; }
# Kelmora's own process id, written by the command line that starts it.
kelmora_pid() { cat pid 2> /dev/null; }
start_frame() {
  rm -f rc.txt pid .g.pcx.partial-*
  stty sane < "$(t display -p -t k '#{pane_tty}')"  # whatever an earlier case left
  echo "old picture" > g.pcx
  run "sh job.sh '$kelmora' --threads 2 slow.par"
  wait_until 'screen_has "seconds to comply"' || { fail "$1: no overwrite guard"; return 1; }
  t send-keys -t k ' '
  wait_until 'screen_has "Rendering..." && ls -a | grep -q partial' || { fail "$1: the frame did not start"; return 1; }
  wait_until raw || fail "$1: keys not raw while rendering"
}
check_after() {  # name, wanted exit code
  wait_until '[ -s rc.txt ]' || { fail "$1: kelmora did not end"; return; }
  [ "$(cat rc.txt)" = "$2" ] || fail "$1: exit code $(cat rc.txt), wanted $2"
  wait_until cooked || fail "$1: line editing or echo left off"
  ls -a | grep -q partial && fail "$1: a temporary file was left behind"
}

start_shell || fail "no shell prompt"
# Keys typed in the terminal and signals from elsewhere.
for case in key:C-c:130 key:'C-\':131 kill:TERM:143 kill:HUP:129 kill:USR1:138 kill:ALRM:142 kill:RTMIN:162; do
  IFS=: read -r how what want <<< "$case"
  name=$what
  start_frame "$name" || continue
  if [ "$how" = key ]; then t send-keys -t k "$what"; else kill -"$what" "$(kelmora_pid)"; fi
  check_after "$name" "$want"
  if [ "$what" = C-c ]; then
    [ "$(tail -c 769 g.pcx | head -c 1 | od -An -tx1 | tr -d ' ')" = "0c" ] || fail "C-c: the frame was not completed with its palette"
  else
    [ "$(cat g.pcx)" = "old picture" ] || fail "$name: the old file was not left as it was"
  fi
done

# Ctrl-Z: the shell's prompt with the terminal as it was; fg: raw keys again, and a key
# then ends the frame as it would have without the stop.
if start_frame "C-z"; then
  stops=$(stops_shown)
  t send-keys -t k C-z
  wait_until '[ "$(stops_shown)" -gt "$stops" ] && kelmora_stopped' || fail "C-z: not stopped"
  cooked || fail "C-z: the stopped program left the terminal raw"
  run fg
  wait_until raw || fail "fg: keys not raw again"
  t send-keys -t k x
  check_after "C-z then fg" 0
  [ "$(tail -c 769 g.pcx | head -c 1 | od -An -tx1 | tr -d ' ')" = "0c" ] || fail "C-z: the frame was not completed"
fi

# Standard output closed early by `| head`: the frame is written whole and the terminal
# given back when Kelmora is done (no SIGPIPE ends it half-way in raw mode).
cat > quick.par <<'PAR'
mode: disk
file: q.pcx
width: 600
height: 400
iterations: 3000
PAR
rm -f rc.txt q.pcx
stty sane < "$(t display -p -t k '#{pane_tty}')"
run "'$kelmora' quick.par | head -c 100 > /dev/null; echo done > rc.txt"
if wait_until '[ -s rc.txt ]'; then
  wait_until cooked || fail "| head: line editing or echo left off"
  [ "$(tail -c 769 q.pcx | head -c 1 | od -An -tx1 | tr -d ' ')" = "0c" ] || fail "| head: the frame was not written whole"
  ls -a | grep -q partial && fail "| head: a temporary file was left behind"
else
  fail "| head: kelmora did not end"
fi

# The menus: Ctrl-Z leaves the alternate screen with the cursor shown, fg brings the
# desktop back whole.
rm -f rc.txt
run "sh job.sh '$kelmora'"
if wait_until 'screen_has "File  Render  Options"'; then
  stops=$(stops_shown)
  t send-keys -t k C-z
  wait_until '[ "$(stops_shown)" -gt "$stops" ] && kelmora_stopped' || fail "menus C-z: not stopped"
  [ "$(t display -p -t k '#{alternate_on} #{cursor_flag}')" = "0 1" ] || fail "menus C-z: alternate screen or hidden cursor left on"
  cooked || fail "menus C-z: the terminal left without line editing or echo"
  run fg
  wait_until 'screen_has "File  Render  Options" && [ "$(t display -p -t k "#{alternate_on}")" = 1 ]' ||
    fail "menus fg: the desktop did not come back"
  t send-keys -t k M-x
  check_after "menus" 0
  [ "$(t display -p -t k '#{alternate_on} #{cursor_flag}')" = "0 1" ] || fail "menus: the screen was not given back"
else
  fail "menus: no desktop"
fi

# Standard input closed: the menus end as Alt+X does, at once.
timeout "$limit_seconds" "$kelmora" <&- > /dev/null 2>&1
rc=$?
[ "$rc" = 0 ] || fail "closed standard input: exit code $rc"
exit $status
