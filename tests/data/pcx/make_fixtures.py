#!/usr/bin/env python3
"""Writes the PCX fixtures of the picture-loader tests (all of our own making).

magick_37x23.pcx is not written here: ImageMagick made it from the pattern below with
    convert src.ppm -type Palette magick_37x23.pcx
where src.ppm is 37 x 23 pixels, pixel (x, y) the colour pattern_colour((x + 3 * y) % 40).
magick_24bit_37x23.pcx is the same picture written in three 8-bit planes:
    convert src.ppm -type TrueColor magick_24bit_37x23.pcx
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def pattern_colour(i):
    return (i * 6, 255 - i * 6, (i * 37) % 256)


def header(width, height, bytes_per_line=None, first_row=0, last_row=None, bits=8, planes=1):
    if bytes_per_line is None:
        bytes_per_line = width + (width & 1)
    if last_row is None:
        last_row = first_row + height - 1
    h = bytearray(128)
    h[0:4] = bytes([0x0A, 5, 1, bits])
    h[8:10] = (width - 1).to_bytes(2, "little")
    h[6:8] = first_row.to_bytes(2, "little")
    h[10:12] = last_row.to_bytes(2, "little")
    h[65] = planes
    h[66:68] = bytes_per_line.to_bytes(2, "little")
    return h


def grey_palette():
    out = bytearray([0x0C])
    for n in range(256):
        out += bytes([n, 255 - n, (n * 5) % 256])
    return out


def encode_row(row):
    out, x = bytearray(), 0
    while x < len(row):
        run = 1
        while x + run < len(row) and row[x + run] == row[x] and run < 63:
            run += 1
        if run == 1 and row[x] < 0xC0:
            out.append(row[x])
        else:
            out += bytes([0xC0 | run, row[x]])
        x += run
    return out


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# A 40 x 30 frame stopped by a key after 10 rows: the palette follows row 9 at once.
rows = b"".join(encode_row([(x * 5 + y) % 200 + 1 for x in range(40)]) for y in range(10))
write("stopped_frame.pcx", header(40, 30) + rows + grey_palette())

# Too short to hold a palette: 500 bytes.
write("short.pcx", (header(16, 16) + bytes(range(256)) * 2)[:500])

# 0xC0 run codes (a run of none) between ordinary pixels and runs, 6 x 2 pixels:
# row 0: 1, 7, 7, 2, 9, 9   row 1: 3, 3, 3, 4, 4, 5
data = bytes([0x01, 0xC0, 0x55, 0xC2, 0x07, 0x02, 0xC0, 0xC0, 0xC2, 0x09,
              0xC3, 0x03, 0xC0, 0x00, 0xC2, 0x04, 0x05])
write("run_c0.pcx", header(6, 2) + data + grey_palette())

# A header claiming 10000 rows of 8 pixels, with 3 rows of data.
data = b"".join(encode_row([y + 10] * 8) for y in range(3))
write("tall_claim.pcx", header(8, 10000) + data + grey_palette())

# First row below the last: a negative height, read as a huge unsigned one.
data = bytes([0xC8, 0x21]) * 4
write("reversed_rows.pcx", header(8, 1, first_row=10, last_row=2) + data + grey_palette())

# A run that goes on past the data into the palette marker: cut at the marker.
data = bytes([0x11] * 7 + [0xC5])
write("run_into_palette.pcx", header(4, 4) + data + grey_palette())

# Pictures of other kinds, 64 x 48, long enough to be taken for 256-colour data: a
# 16-colour one in four 1-bit planes (its palette in the header) and a 1-bit one.
ega = header(64, 48, bytes_per_line=8, bits=1, planes=4)
ega[16:64] = bytes((n * 17) % 256 for n in range(48))
lines = [bytes([(0x0F << plane | y) & 0xFF] * 8) for y in range(48) for plane in range(4)]
write("planar_16.pcx", ega + b"".join(encode_row(list(line)) for line in lines))
lines = [bytes([0xAA if y % 2 else 0x55] * 8) for y in range(48)]
write("mono_1bit.pcx", header(64, 48, bytes_per_line=8, bits=1, planes=1) +
      b"".join(encode_row(list(line)) for line in lines) + grey_palette())
