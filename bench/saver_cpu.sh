#!/usr/bin/env bash
# What the screen saver costs the processor while it only cycles its palette: kelmora
# runs a computed saver at cycle speed 1 on a virtual X display (Xvfb), and once the
# picture is drawn (render.log closed) its CPU time is read from /proc/PID/stat over
# 10 seconds, as a share of one core, with its thread count.
#   1. 1280 x 1024 (VESA mode 0x107), target at most 20 %
#   2. 640 x 480 (VESA mode 0x101), target at most 8 %
# Each in a window of its own, for each SDL renderer (SDL_RENDER_DRIVER software, opengl,
# which is llvmpipe on Xvfb, and Kelmora's own choice), and with --window-id in a window
# of the display's size made by the test helper kelmora_host_window, as a screen-saver
# host would hand it in.
#
#   usage: bench/saver_cpu.sh [KELMORA_BINARY [HOST_WINDOW_BINARY]]
#          (defaults: build/kelmora, build/tests/kelmora_host_window)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kelmora=$(realpath "${1:-$top/build/kelmora}")
host=${2:-$top/build/tests/kelmora_host_window}
[ -x "$kelmora" ] || { echo "No kelmora binary at $kelmora; build it first." >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "Xvfb is needed (Debian package xvfb)." >&2; exit 1; }
seconds=${KELMORA_BENCH_SECONDS:-10}
desktop=${KELMORA_BENCH_DESKTOP:-1920x1200}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it chose to the pipe once it is ready.
mkfifo "$work/display"
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 "${desktop}x24" -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 number <&3 || { echo "Xvfb did not start." >&2; exit 1; }
exec 3<&-
export DISPLAY=":$number"
unset WAYLAND_DISPLAY KELMORA_VIDEO
export SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # utime + stime, after the name
threads_of() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }

# Waits (up to a minute) until the picture is drawn: render.log was opened and is
# closed again, so the saver loop runs.
wait_for_picture() {
    local pid=$1 dir=$2
    for _ in $(seq 600); do
        kill -0 "$pid" 2> /dev/null || return 1
        if [ -f "$dir/render.log" ] && ! ls -l "/proc/$pid/fd" 2> /dev/null | grep -q render.log; then return 0; fi
        sleep 0.1
    done
    return 1
}

measure() {
    local label=$1 width=$2 height=$3 renderer=$4 where=$5
    local dir="$work/run"
    rm -rf "$dir" && mkdir -p "$dir"
    cat > "$dir/saver.par" <<EOF
mode: saver
width: $width
height: $height
x1: -0.7454
x2: -0.7434
y1: 0.1127
y2: 0.1142
iterations: 400
speed: 1
EOF
    cp "$top"/data/*.map "$dir/" 2> /dev/null || true
    echo "palette: *.map" >> "$dir/saver.par"
    local host_pid= args=(saver.par)
    if [ "$where" = window-id ]; then
        [ -x "$host" ] || { printf '%-24s %-9s %-10s %s\n' "$label" "$where" "$renderer" "(no $host)"; return; }
        "$host" "${desktop%x*}" "${desktop#*x}" > "$dir/host.id" 2> /dev/null &
        host_pid=$!
        for _ in $(seq 100); do [ -s "$dir/host.id" ] && break; sleep 0.1; done
        args=(--window-id "$(head -n1 "$dir/host.id")" saver.par)
    fi
    local env_renderer=()
    [ "$renderer" != default ] && [ "$renderer" != xlib ] && env_renderer=(SDL_RENDER_DRIVER="$renderer")
    (cd "$dir" && exec env "${env_renderer[@]}" "$kelmora" "${args[@]}" < /dev/null > kelmora.log 2>&1) &
    local pid=$!
    if ! wait_for_picture "$pid" "$dir"; then
        printf '%-24s %-9s %-10s %s\n' "$label" "$where" "$renderer" "(did not start: $(tail -n1 "$dir/kelmora.log"))"
        kill "$pid" 2> /dev/null || true
        [ -n "$host_pid" ] && kill "$host_pid" 2> /dev/null
        wait 2> /dev/null || true
        return
    fi
    sleep 1  # the first presents of the window
    local before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    local threads
    threads=$(threads_of "$pid")
    kill -TERM "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    [ -n "$host_pid" ] && { kill "$host_pid" 2> /dev/null; wait "$host_pid" 2> /dev/null || true; }
    printf '%-24s %-9s %-10s %6.1f %% %8s\n' "$label" "$where" "$renderer" \
        "$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN { print 100 * t / hz / s }')" "$threads"
}

echo "kelmora: $kelmora"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) CPUs listed"
echo "display: Xvfb $desktop, $seconds s measured per run, cycle speed 1"
printf '%-24s %-9s %-10s %8s %8s\n' "screen" "window" "renderer" "CPU" "threads"
# In a window of its own: SDL_RENDER_DRIVER=software (the picture straight into the
# window's image), opengl (SDL's OpenGL renderer, on Xvfb drawn by llvmpipe), and
# Kelmora's own choice. In a host's window (--window-id) Xlib draws; no renderer.
for renderer in software opengl default; do
    measure "1280x1024 (VESA 0x107)" 1280 1024 "$renderer" own
    measure "640x480 (VESA 0x101)" 640 480 "$renderer" own
done
measure "1280x1024 (VESA 0x107)" 1280 1024 xlib window-id
measure "640x480 (VESA 0x101)" 640 480 xlib window-id
