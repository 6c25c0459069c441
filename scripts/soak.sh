#!/usr/bin/env bash
# Runs the normal build's test suite N times (default 10) with `ctest -j$(nproc)` while as
# many busy processes as there are cores compete for the processor, then prints every
# test that failed, with its output. A test that fails only now and then, or only on a
# loaded machine, shows up here. Exits non-zero if any run had a failure.
#   usage: scripts/soak.sh [N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
case $runs in
  '' | *[!0-9]* | 0) echo "usage: scripts/soak.sh [N]   (N: number of runs, at least 1)" >&2; exit 2 ;;
esac
build=$top/build
cores=$(nproc)

logs=$(mktemp -d)
# The build's own output only when it fails.
"$top/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BENCH=ON > "$logs/build.txt" 2>&1 \
  || { cat "$logs/build.txt"; rm -rf "$logs"; exit 1; }
busy=()
suite=
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
# ctest runs in the background, in a process group of its own, so that Ctrl-C (or a TERM)
# is acted on at once: the trap ends it with the tests it started, and the busy processes.
stop_all() {
  if [ -n "$suite" ]; then
    kill -- -"$suite" 2>/dev/null || true
    wait "$suite" 2>/dev/null || true
  fi
  stop_busy
  rm -rf "$logs"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq "$cores"); do
  (while :; do :; done) &
  busy+=($!)
done
echo "soak: $runs runs of ctest -j$cores beside $cores busy processes ($(uptime | sed 's/.*load/load/'))"

failed_runs=0
failed_logs=()
for run in $(seq "$runs"); do
  log=$logs/run$run.txt
  started=$SECONDS
  setsid ctest --test-dir "$build" -j"$cores" --output-on-failure > "$log" 2>&1 &
  suite=$!
  status=0
  wait "$suite" || status=$?
  suite=
  took="$((SECONDS - started)) s"
  if [ "$status" -eq 0 ]; then
    echo "run $run/$runs: $(grep -E 'tests passed' "$log" || echo 'passed') ($took)"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run/$runs: FAILED: $(grep -E 'tests passed' "$log" || echo 'ctest failed') ($took)"
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
    failed_logs+=("$run")
  fi
done
stop_busy
echo "soak: $(uptime | sed 's/.*load/load/')"

if [ "$failed_runs" -eq 0 ]; then
  echo "soak: all $runs runs passed"
  exit 0
fi

# Each failed test's block of output: from its result line ("***Failed", "***Timeout",
# "***Exception: …") to the next test's result line.
for run in "${failed_logs[@]}"; do
  log=$logs/run$run.txt
  echo
  echo "======== run $run: the failed tests' output ========"
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = ($0 ~ /\*\*\*/) }
    /^ *Start +[0-9]+:/ { next }
    /tests passed, [0-9]+ tests failed/ { show = 0 }
    show { print }
  ' "$log"
done
echo
echo "soak: $failed_runs of $runs runs had failures"
exit 1
