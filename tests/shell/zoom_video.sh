#!/usr/bin/env bash
# The README's ffmpeg command turns a geometric zoom run into an MP4: every frame in it,
# the odd picture size padded to even. Skipped (exit 77) where ffmpeg is not installed.
set -euo pipefail
kelmora=$1
top=$2
command -v ffmpeg > /dev/null && command -v ffprobe > /dev/null || { echo "ffmpeg not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > v.par <<'PAR'
mode: zoom
base filename: v
frames: 30
zoom steps: geometric
width: 81
height: 61
iterations: 600
x1: -2.0
x2: 1.0
y1: -1.125
y2: 1.125
fraxmin_d: -0.74371978
fraxmax_d: -0.74356978
fraymin_d: 0.131769
fraymax_d: 0.1318815
PAR
for format in pcx png; do
  "$kelmora" --quiet --format $format v.par > /dev/null
  # The command exactly as the README gives it (with the frames' extension).
  line=$(grep -m1 '^ffmpeg -framerate' "$top/README.md")
  line=${line/z%04d.pcx/v%04d.$format}
  eval "${line/ffmpeg /ffmpeg -v error -y }"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 zoom.mp4)
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 zoom.mp4)
  [ "$frames" = 30 ] || { echo "$format: $frames frames in the video"; exit 1; }
  [ "$size" = "82,62" ] || { echo "$format: video of $size"; exit 1; }
  rm -f zoom.mp4
done
echo "30 frames of 81x61 became a video of 30 frames of 82x62"
