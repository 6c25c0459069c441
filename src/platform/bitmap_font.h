// Bitmap fonts as the graphics kits draw them: one byte per glyph row, top row first,
// bit 0 the leftmost pixel; set bits take the text colour and clear bits leave the
// screen alone. A proportional font (width 0) follows each glyph's rows with one byte
// that gives the character's advance.
#pragma once

#include <cstdint>

struct BitmapFont {
    const uint8_t* glyphs = nullptr;
    int first = 0;   // code of the first glyph
    int count = 0;   // glyphs held
    int height = 0;  // rows per glyph
    int width = 8;   // 1 to 8; 0 for proportional
};

// The kits' own fonts: the adapter's 8 × 8 and 8 × 14, and the VESA kit's 8 × 16.
extern const BitmapFont FONT_8X8;
extern const BitmapFont FONT_8X14;
extern const BitmapFont FONT_8X16;

// A font block in the layout of a font file: a 4-byte header (first code, unused,
// height, width) and then `glyph_bytes` bytes of glyphs. False when the header makes
// no font (no rows).
bool font_from_block(const uint8_t* block, int glyph_bytes, BitmapFont& font);

// Draws character `c` with its top-left corner at (x, y) through `plot`; returns the
// advance in pixels (0 for a code the font has no glyph for).
using PlotPixel = void (*)(int x, int y, int colour);
int font_draw_char(const BitmapFont& font, unsigned char c, int x, int y, int colour, PlotPixel plot);
// The advance font_draw_char would return, nothing drawn.
int font_char_advance(const BitmapFont& font, unsigned char c);
