/*
 * Reads glyphs in place from a font block and draws a character by calling a plot function for
 * each set bit. font_from_block fills the BitmapFont; font_char_advance and font_draw_char then
 * use the same index check and glyph stride, so their advances agree.
 */
#include "platform/bitmap_font.h"

bool font_from_block(const uint8_t* block, int glyph_bytes, BitmapFont& font) {
    if (!block) return false;
    int height = block[2];
    int width = block[3];
    if (height == 0) return false;
    if (width > 8) width = 8;
    int glyph_size = height + (width == 0 ? 1 : 0);
    // The font points into the caller's block, which must outlive it.
    font.glyphs = block + 4;
    font.first = block[0];
    // Division drops a partial last glyph: 100 bytes of proportional 8-row glyphs, 9 bytes each,
    // give 11.
    font.count = glyph_bytes / glyph_size;
    font.height = height;
    font.width = width;
    return true;
}

int font_char_advance(const BitmapFont& font, unsigned char c) {
    const int index = c - font.first;
    if (!font.glyphs || index < 0 || index >= font.count) return 0;
    if (font.width != 0) return font.width;
    return font.glyphs[index * (font.height + 1) + font.height];
}

int font_draw_char(const BitmapFont& font, unsigned char c, int x, int y, int colour, PlotPixel plot) {
    int index = c - font.first;
    if (!font.glyphs || index < 0 || index >= font.count) return 0;
    const bool proportional = font.width == 0;
    const int glyph_size = font.height + (proportional ? 1 : 0);
    const uint8_t* glyph = font.glyphs + index * glyph_size;
    const int columns = proportional ? 8 : font.width;
    for (int row = 0; row < font.height; ++row) {
        uint8_t bits = glyph[row];
        for (int column = 0; bits && column < columns; ++column, bits >>= 1)
            if (bits & 1) plot(x + column, y + row, colour);
    }
    return proportional ? glyph[font.height] : font.width;
}
