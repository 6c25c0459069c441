#!/usr/bin/env bash
# Our PCX files as other programs see them: Pillow and ImageMagick must read every pixel
# as our own decoder does, and show the palette we appended. Also at the widest size,
# 32767, whose rows are padded to 32768 bytes.
set -euo pipefail
kelmora=$1
top=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir data
cp "$top/data/ember.map" data/
cat > odd.par <<'PAR'
mode: disk
file: odd.pcx
width: 211
height: 97
x1: -2.2
x2: 0.8
y1: -1.2
y2: 1.2
iterations: 300
palette: data\ember.map
PAR
"$kelmora" odd.par < /dev/null > log.txt
sed -e 's/odd.pcx/wide.pcx/' -e 's/width: 211/width: 32767/' -e 's/height: 97/height: 3/' odd.par > wide.par
"$kelmora" wide.par < /dev/null > log.txt

python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then echo "Pillow missing (scripts/setup.sh installs python3-pil)"; exit 1; fi
if ! command -v convert > /dev/null; then echo "ImageMagick missing (scripts/setup.sh installs imagemagick)"; exit 1; fi

# Debian's ImageMagick policy refuses pictures over 16384 pixels wide, whatever their
# format; this one lets it read the widest picture a PCX file holds.
mkdir policy
cat > policy/policy.xml <<'XML'
<policymap>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH=$work/policy

for case in "odd 211 97 212" "wide 32767 3 32768"; do
set -- $case
# ImageMagick's view of the picture, as raw RGB.
convert "$1.pcx" -depth 8 rgb:magick.rgb

"$python" - "$@" <<'PY'
import sys
from PIL import Image

name = sys.argv[1]
data = open(name + ".pcx", "rb").read()
width = (data[8] | data[9] << 8) + 1
height = (data[10] | data[11] << 8) + 1
per_line = data[66] | data[67] << 8
assert [width, height, per_line] == [int(n) for n in sys.argv[2:5]], (width, height, per_line)
assert data[-769] == 0x0C, "palette marker"
palette = data[-768:]

# Our own reading of the run-length rows.
pixels, at, body = [], 128, data[128:-769]
at = 0
for _ in range(height):
    row = []
    while len(row) < per_line:
        b = body[at]; at += 1
        if b & 0xC0 == 0xC0:
            row += [body[at]] * (b & 0x3F); at += 1
        else:
            row.append(b)
    assert len(row) == per_line, "a run crossed the end of a row"
    pixels += row[:width]
assert at == len(body), "data left over before the palette"

image = Image.open(name + ".pcx")
assert image.size == (width, height) and image.mode == "P", (image.size, image.mode)
assert list(image.getdata()) == pixels, "Pillow reads other pixels"
assert bytes(image.getpalette()[:768]) == palette, "Pillow reads another palette"

rgb = open("magick.rgb", "rb").read()
expected = bytearray()
for p in pixels:
    expected += palette[3 * p: 3 * p + 3]
assert rgb == bytes(expected), "ImageMagick reads other colours"
assert len(set(pixels)) > 20, "the picture should have many colours"
print(name + ": Pillow and ImageMagick agree on all", width * height, "pixels")
PY
done
