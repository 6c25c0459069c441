#!/usr/bin/env bash
# PNG beside PCX: one run written in both formats decodes (in Pillow, strictly) to the
# same pixels and the same 256 colours; a ".png" file name picks PNG by itself; a frame
# stopped by a key is a valid PNG of its rows; a failed write leaves the old file.
set -euo pipefail
kelmora=$1
top=$2
python=/usr/bin/python3
"$python" -c 'import PIL' 2>/dev/null || { echo "Pillow missing (scripts/setup.sh installs python3-pil)"; exit 1; }
command -v identify > /dev/null || { echo "ImageMagick missing (scripts/setup.sh installs imagemagick)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir data pcx png
cp "$top/data/ember.map" data/
cat > z.par <<'PAR'
mode: zoom
file: z
frames: 3
width: 211
height: 97
iterations: 300
x1: -2.2
x2: 0.8
y1: -1.2
y2: 1.2
fraxmin_d: -0.8
fraxmax_d: -0.7
fraymin_d: 0.05
fraymax_d: 0.125
palette: data\ember.map
PAR
cp -r data z.par pcx/ && cp -r data z.par png/
(cd pcx && "$kelmora" --quiet z.par > out.txt)
(cd png && "$kelmora" --quiet --format png z.par > out.txt)
grep -q '^Wrote z0002.png$' png/out.txt || { cat png/out.txt; exit 1; }
printf 'mode: disk\nfile: one.png\nwidth: 50\nheight: 40\n' > one.par
"$kelmora" --quiet one.par > /dev/null
# --format png writes a picture named for PCX under its PNG name.
printf 'mode: disk\nfile: two.pcx\nwidth: 50\nheight: 40\n' > two.par
"$kelmora" --format png two.par > two.txt
grep -q '^Creating two.png as a 50x40 PNG file...$' two.txt || { cat two.txt; exit 1; }
[ ! -e two.pcx ] && cmp one.png two.png
printf 'mode: disk\nfile: cut.png\nwidth: 50\nheight: 40\n' > cut.par
printf 'k' | "$kelmora" --quiet cut.par > cut.txt
grep -q '^Wrote cut.png (stopped after 1 of 40 rows)$' cut.txt || { cat cut.txt; exit 1; }

"$python" - <<'PY'
import struct, zlib
from PIL import Image, ImageFile
ImageFile.LOAD_TRUNCATED_IMAGES = False

def chunks(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, out = 8, []
    while at < len(data):
        n, = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        assert struct.unpack(">I", data[at + 8 + n:at + 12 + n])[0] == zlib.crc32(kind + body), (path, kind)
        out.append((kind, body))
        at += 12 + n
    assert out[0][0] == b"IHDR" and out[-1] == (b"IEND", b""), path
    return out

def check_png(path, size):
    parts = chunks(path)
    width, height, depth, colour = struct.unpack(">IIBB", parts[0][1][:10])
    assert (width, height, depth, colour) == size + (8, 3), (path, width, height, depth, colour)
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    assert len(raw) == height * (width + 1), "image data of another size"
    image = Image.open(path)
    image.load()
    assert image.mode == "P" and image.size == size, (image.mode, image.size)
    return image

for k in range(3):
    a = Image.open("pcx/z%04d.pcx" % k)
    b = check_png("png/z%04d.png" % k, (211, 97))
    assert list(a.getdata()) == list(b.getdata()), "other pixels in frame %d" % k
    assert a.getpalette() == b.getpalette() and len(b.getpalette()) == 768, "another palette in frame %d" % k
    assert len(set(b.getdata())) > 20

check_png("one.png", (50, 40))
cut = check_png("cut.png", (50, 1))
assert list(cut.getdata()) == list(Image.open("one.png").getdata())[:50], "the stopped frame's row"
PY
[ "$(identify -format '%w %h' cut.png)" = "50 1" ]

# A write that fails half-way (a file size limit standing in for a full disk) reports
# it and leaves the old picture as it was, with nothing else beside it.
printf 'mode: disk\nfile: big.png\nwidth: 1000\nheight: 1000\niterations: 500\nx1: -0.75\nx2: -0.74\ny1: 0.1\ny2: 0.11\n' > big.par
echo "old picture" > big.png
set +e
(trap '' XFSZ; ulimit -f 16; "$kelmora" --quiet --force big.par > big.txt 2>&1)
rc=$?
set -e
[ $rc = 1 ] || { echo "exit code $rc"; tail -c 300 big.txt; exit 1; }
grep -q "Couldn't write big.png!  You may be out of disk space." big.txt || { tail -c 300 big.txt; exit 1; }
[ "$(cat big.png)" = "old picture" ]
[ -z "$(ls -A | grep partial || true)" ] || { echo "a temporary file was left"; ls -A; exit 1; }
echo "PNG and PCX agree; a stopped PNG holds its rows; a failed PNG leaves the old file"
