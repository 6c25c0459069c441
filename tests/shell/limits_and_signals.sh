#!/usr/bin/env bash
# The batch renderer from a shell under the limits and signals a user or a system may
# put on it: a standard output closed early (| head), a file-size limit (ulimit -f), an
# address-space limit (ulimit -v) that refuses threads or memory, and signals that end
# the process mid-frame. Each leaves either a whole file or the old one, and no
# temporary file beside it.
set -uo pipefail
kelmora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }
partial_left() { ls -a | grep -q partial; }
# A PCX file that ends with its palette: the marker byte 0x0c before the last 768.
complete() { [ "$(tail -c 769 "$1" | head -c 1 | od -An -tx1 | tr -d ' ')" = "0c" ]; }

cat > f.par <<'PAR'
mode: disk
file: g.pcx
width: 600
height: 400
iterations: 2000
PAR
"$kelmora" --threads 1 f.par < /dev/null > /dev/null 2>&1 && mv g.pcx single.pcx || fail "the reference frame"

# Standard output closed after 100 bytes: the frame is written whole all the same.
"$kelmora" f.par < /dev/null 2> err.txt | head -c 100 > /dev/null
rc=${PIPESTATUS[0]}
[ "$rc" = 0 ] || fail "| head: exit code $rc"
cmp -s g.pcx single.pcx || fail "| head: the frame is not the whole picture"
partial_left && fail "| head: a temporary file was left behind"
rm -f g.pcx

# A file-size limit: a failed write, reported, and the old file as it was.
echo "old picture" > g.pcx
# (A space passes the overwrite guard at once.)
out=$( (ulimit -f 20; printf ' ' | "$kelmora" f.par 2>&1); echo "rc=$?")
[[ $out == *"Couldn't write g.pcx!"* ]] || fail "ulimit -f: no write failure reported"
[[ $out == *"rc=1" ]] || fail "ulimit -f: ${out##*rc=} instead of exit code 1"
[ "$(cat g.pcx)" = "old picture" ] || fail "ulimit -f: the old file was changed"
partial_left && fail "ulimit -f: a temporary file was left behind"
rm -f g.pcx

# Signals from elsewhere while the frame renders, standard input not a terminal.
cat > slow.par <<'PAR'
mode: disk
file: g.pcx
width: 2000
height: 2000
iterations: 30000
PAR
for case in QUIT:131 USR1:138 ALRM:142 TERM:143 HUP:129; do
  sig=${case%%:*}
  rm -f .g.pcx.partial-*  # whatever an earlier case left
  echo "old picture" > g.pcx
  # (The shell starts background commands with SIGQUIT ignored; Kelmora keeps what it
  # inherits, as `nohup` needs.)
  printf ' ' | env --default-signal "$kelmora" slow.par > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 400); do partial_left && break; sleep 0.05; done
  partial_left || fail "$sig: the frame did not start"
  kill -"$sig" "$pid"
  wait "$pid" 2> /dev/null
  rc=$?
  [ "$rc" = "${case##*:}" ] || fail "$sig: exit status $rc, wanted ${case##*:}"
  [ "$(cat g.pcx)" = "old picture" ] || fail "$sig: the old file was changed"
  partial_left && fail "$sig: a temporary file was left behind"
done
rm -f g.pcx

# A signal ignored from the start stays ignored (nohup): SIGHUP (bit 0 of the mask) is
# still ignored once the frame renders.
echo "old picture" > g.pcx
printf ' ' | nohup "$kelmora" slow.par > /dev/null 2>&1 &
pid=$!
for _ in $(seq 400); do partial_left && break; sleep 0.05; done
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
(( 0x$ignored & 1 )) || fail "nohup: SIGHUP no longer ignored (SigIgn $ignored)"
kill -TERM "$pid"
wait "$pid" 2> /dev/null
rm -f g.pcx nohup.out

# Address-space limits. A sanitizer build cannot start under one at all: skipped there.
if ! (ulimit -v 4000000; "$kelmora" --version > /dev/null 2>&1) 2> /dev/null; then
  echo "no address-space limits for this build: skipped"
  exit $status
fi
# Threads the system refuses: fewer of them, said on standard error; the same picture.
for limit in 500000 60000; do
  (ulimit -v $limit; "$kelmora" --threads 256 f.par < /dev/null > out.txt 2> err.txt)
  rc=$?
  [ "$rc" = 0 ] || fail "ulimit -v $limit, 256 threads: exit code $rc: $(cat err.txt)"
  grep -qE "kelmora: (only [0-9]+ of 256 threads could be started|no thread could be started)" err.txt ||
    fail "ulimit -v $limit: the fallback was not said: $(cat err.txt)"
  grep -q terminate err.txt && fail "ulimit -v $limit: $(cat err.txt)"
  cmp -s g.pcx single.pcx || fail "ulimit -v $limit: not the same picture"
  partial_left && fail "ulimit -v $limit: a temporary file was left behind"
  rm -f g.pcx
done
# The default thread count under a tight limit.
(ulimit -v 60000; "$kelmora" f.par < /dev/null > /dev/null 2> err.txt) || fail "ulimit -v, default threads: $(cat err.txt)"
cmp -s g.pcx single.pcx || fail "ulimit -v, default threads: not the same picture"
rm -f g.pcx
# A real lack of memory: the lowest limit under which Kelmora starts at all, and a
# screen render that needs more (its passes keep the orbits of 1280 × 1024 pixels).
cat > big.par <<'PAR'
mode: screen
width: 1280
height: 1024
iterations: 50
PAR
lowest=""
for limit in $(seq 10000 2000 200000); do
  (ulimit -v "$limit"; "$kelmora" --version > /dev/null 2>&1) && { lowest=$limit; break; }
done
if [ -n "$lowest" ]; then
  out=$( (ulimit -v "$lowest"; KELMORA_VIDEO=headless "$kelmora" --threads 1 big.par < /dev/null 2>&1); echo "rc=$?")
  [[ $out == *"Couldn't allocate the memory!  That's pathetic."* ]] || fail "no memory: not said: $out"
  [[ $out == *"rc=1" ]] || fail "no memory: ${out##*rc=} instead of exit code 1"
  [[ $out == *terminate* ]] && fail "no memory: $out"
else
  fail "kelmora does not start under any limit up to 200 MB"
fi
exit $status
