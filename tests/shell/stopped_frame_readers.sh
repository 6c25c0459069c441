#!/usr/bin/env bash
# A frame stopped by a key holds the rows rendered so far, and its header says so:
# Pillow, ImageMagick (and ffmpeg, where it is installed) open it as a picture of
# exactly those rows, with the pixels our own decoder reads.
set -euo pipefail
kelmora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Mostly inside the set at a high limit: seconds of work, so that the key comes mid-frame.
cat > slow.par <<'PAR'
mode: disk
file: slow.pcx
width: 300
height: 2000
iterations: 30000
x1: -0.3
x2: -0.1
y1: -0.1
y2: 0.1
PAR

python=/usr/bin/python3
"$python" -c 'import PIL' 2>/dev/null || { echo "Pillow missing (scripts/setup.sh installs python3-pil)"; exit 1; }
command -v convert > /dev/null || { echo "ImageMagick missing (scripts/setup.sh installs imagemagick)"; exit 1; }

KELMORA=$kelmora "$python" - <<'PY'
import os, subprocess, sys
from PIL import Image

# The key goes in once the progress line shows a tenth done, so the frame stops midway.
run = subprocess.Popen([os.environ["KELMORA"], "slow.par"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
seen = b""
while b" 10.00%" not in seen:
    chunk = run.stdout.read1(4096)
    assert chunk, "the frame ended before a tenth was done: " + seen[-300:].decode(errors="replace")
    seen += chunk
run.stdin.write(b"k")
run.stdin.close()
seen += run.stdout.read()
assert run.wait() == 0, seen[-300:]

data = open("slow.pcx", "rb").read()
width = (data[8] | data[9] << 8) + 1
height = (data[10] | data[11] << 8) + 1
assert data[-769] == 0x0C, "palette marker"
body, rows, at = data[128:-769], [], 0
while at < len(body):
    row = []
    while len(row) < 300:
        b = body[at]; at += 1
        if b & 0xC0 == 0xC0:
            row += [body[at]] * (b & 0x3F); at += 1
        else:
            row.append(b)
    rows.append(row)
assert 200 <= len(rows) < 2000, len(rows)
assert (width, height) == (300, len(rows)), ("the header names other rows", width, height, len(rows))
pixels = [p for row in rows for p in row]

image = Image.open("slow.pcx")
assert image.size == (300, len(rows)), image.size
assert list(image.getdata()) == pixels, "Pillow reads other pixels"
open("rows.txt", "w").write(str(len(rows)))
PY
rows=$(cat rows.txt)
[ "$(identify -format '%w %h' slow.pcx)" = "300 $rows" ] || { echo "ImageMagick: $(identify slow.pcx 2>&1)"; exit 1; }
convert slow.pcx -depth 8 gray:/dev/null
if command -v ffprobe > /dev/null; then
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 slow.pcx)
  [ "$size" = "300,$rows" ] || { echo "ffprobe: $size"; exit 1; }
  ffmpeg -v error -i slow.pcx -f null - || { echo "ffmpeg cannot decode the stopped frame"; exit 1; }
fi
echo "a frame stopped after $rows rows opens in every reader with those rows"
