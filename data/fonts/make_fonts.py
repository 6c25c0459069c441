#!/usr/bin/python3
"""Builds Kelmora's bitmap fonts.

  data/frac2.fnt                      the graphics font of the Mode X screen: 14 rows,
                                      proportional, in the 4100-byte font-file layout
  src/platform/bitmap_font_data.cpp   the kits' built-in 8x8, 8x14 and 8x16 fonts

The 8x8 glyphs are Kelmora's own (kelmora8x8.txt beside this script). The 14- and
16-row glyphs are taken from Terminus Font (SIL Open Font License 1.1, see OFL.txt),
as Debian's xfonts-terminus installs it; frac2.fnt respaces them proportionally.
Characters 128-255 follow code page 437.

Run from anywhere: /usr/bin/python3 data/fonts/make_fonts.py
Needs: apt-get install xfonts-terminus python3-pil
"""
import gzip
import io
import os
import sys

from PIL import PcfFontFile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
TERMINUS = '/usr/share/fonts/X11/misc/ter-u{size}n_unicode.pcf.gz'

FONT_FILE_BYTES = 4100
GLYPH_BYTES = 4096


def cp437(code):
    if code < 32 or code == 127:
        return None
    return bytes([code]).decode('cp437')


def rows_to_bytes(rows):
    """Rows of '#'/'.' strings to bytes, bit 0 the leftmost pixel."""
    out = []
    for row in rows:
        value = 0
        for column, pixel in enumerate(row):
            if pixel == '#':
                value |= 1 << column
        out.append(value)
    return out


def read_own_8x8(path):
    glyphs = {}
    lines = [l.rstrip('\n') for l in open(path, encoding='utf-8')]
    n = 0
    while n < len(lines):
        line = lines[n]
        if line.startswith('char '):
            code = ord(line[5:6])
        elif line.startswith('code '):
            code = int(line[5:], 0)
        else:
            n += 1
            continue
        rows = lines[n + 1:n + 9]
        if len(rows) != 8 or any(len(r) != 8 or set(r) - set('#.') for r in rows):
            sys.exit(f'{path}:{n + 1}: glyph {line!r} needs 8 rows of 8 "#" or "."')
        glyphs[code] = rows_to_bytes(rows)
        n += 9
    table = [[0] * 8 for _ in range(256)]
    for code, rows in glyphs.items():
        table[code] = rows
    missing = [chr(c) for c in range(33, 127) if c not in glyphs]
    if missing:
        sys.exit(f'{path}: no glyph for {"".join(missing)}')
    return table


def read_terminus(size):
    path = TERMINUS.format(size=size)
    if not os.path.exists(path):
        sys.exit(f'{path} is missing: apt-get install xfonts-terminus')
    font = PcfFontFile.PcfFontFile(io.BytesIO(gzip.open(path).read()))
    table = [[0] * size for _ in range(256)]
    for code in range(256):
        char = cp437(code)
        if char is None:
            continue
        glyph = font.glyph[ord(char)] if ord(char) < len(font.glyph) else None
        if not glyph or not glyph[3]:
            continue
        image = glyph[3]
        width, height = image.size
        if width != 8 or height != size:
            continue
        table[code] = [sum(1 << x for x in range(8) if image.getpixel((x, y))) for y in range(size)]
    return table


def ink_columns(rows):
    used = 0
    for row in rows:
        used |= row
    if not used:
        return None
    columns = [c for c in range(8) if used >> c & 1]
    return columns[0], columns[-1]


def frac2(table14):
    """Proportional 14-row font: each glyph moved to column 0 and given its width plus
    one column of space; digits share one width so that numbers keep their place, and
    the block and box-drawing characters keep their full cell so that they join."""
    digits = [ink_columns(table14[c]) for c in range(ord('0'), ord('9') + 1)]
    digit_left = min(d[0] for d in digits)
    digit_right = max(d[1] for d in digits)
    block = bytearray([0, 0, 14, 0])
    for code in range(256):
        rows = table14[code]
        ink = ink_columns(rows)
        if cp437(code) is None:
            shift, advance = 0, 0
        elif code == 32 or code == 255:
            shift, advance = 0, 4
        elif ord('0') <= code <= ord('9'):
            shift, advance = digit_left, digit_right - digit_left + 2
        elif 176 <= code <= 223 or ink is None:
            shift, advance = 0, 8
        else:
            shift, advance = ink[0], ink[1] - ink[0] + 2
        block += bytes(row >> shift for row in rows)
        block.append(advance)
    block += bytes(FONT_FILE_BYTES - len(block))
    assert len(block) == FONT_FILE_BYTES
    return bytes(block)


def c_table(name, table, height):
    out = [f'const uint8_t {name}[256 * {height}] = {{']
    for code in range(256):
        values = ', '.join(f'0x{v:02X}' for v in table[code])
        label = f'  // {code:3d}' + (f' {chr(code)}' if 32 < code < 127 and code != 92 else '')
        out.append(f'    {values},{label}')
    out.append('};')
    return '\n'.join(out)


def main():
    own8 = read_own_8x8(os.path.join(HERE, 'kelmora8x8.txt'))
    t14 = read_terminus(14)
    t16 = read_terminus(16)

    with open(os.path.join(TOP, 'data', 'frac2.fnt'), 'wb') as f:
        f.write(frac2(t14))

    source = '\n'.join([
        '// Generated by data/fonts/make_fonts.py; edit the glyphs there, not here.',
        '// 8 x 8: Kelmora\'s own glyphs. 8 x 14 and 8 x 16: Terminus Font, SIL Open Font',
        '// License 1.1 (data/fonts/OFL.txt). Bit 0 of a row is its leftmost pixel.',
        '#include "platform/bitmap_font.h"',
        '',
        'namespace {',
        '',
        c_table('GLYPHS_8X8', own8, 8),
        '',
        c_table('GLYPHS_8X14', t14, 14),
        '',
        c_table('GLYPHS_8X16', t16, 16),
        '',
        '}  // namespace',
        '',
        'const BitmapFont FONT_8X8 = {GLYPHS_8X8, 0, 256, 8, 8};',
        'const BitmapFont FONT_8X14 = {GLYPHS_8X14, 0, 256, 14, 8};',
        'const BitmapFont FONT_8X16 = {GLYPHS_8X16, 0, 256, 16, 8};',
        '',
    ])
    with open(os.path.join(TOP, 'src', 'platform', 'bitmap_font_data.cpp'), 'w') as f:
        f.write(source)


if __name__ == '__main__':
    main()
