// The Mode X graphics kit: the tweaked 256-colour VGA modes of 200 to 564 rows with the
// operations the program draws with. Pixels are addressed as page + row × logical width
// + column in video memory; nothing outside video memory is ever touched, whatever the
// coordinates. Text goes through the current font: the adapter's 8 × 8 (id 0) or 8 × 14
// (id 1), or a registered user font (id 2); nothing is printed until x_text_init.
#pragma once

#include <cstdint>

#include "platform/kit_variables.h"

constexpr int X_MODE_COUNT = 14;
struct XModeSize {
    int16_t width, height;
};
extern const XModeSize X_MODE_SIZES[X_MODE_COUNT];

// Logical size of the last mode set (the logical width is at least the screen's).
extern int16_t ScrnLogicalPixelWidth;
extern int16_t ScrnLogicalHeight;

// The vertical retrace of these modes.
constexpr double X_RETRACE_HZ = 70.0;

// Sets mode 0–13 with a logical line of `logical_width` pixels (rounded up to a
// multiple of 8, at least the screen width) and clears video memory; returns the
// logical width, or −1 for a mode outside the table.
int x_set_mode(int mode, int logical_width);
// Clears video memory and returns to the 80 × 25 text mode.
void x_text_mode();
// Returns at the start of the next vertical retrace.
void x_wait_vsync();

void x_put_pix(int x, int y, unsigned page, int colour);
// x_put_pix(xs[k], y, page, colours[k]) for k from 0 to count − 1, in one call.
void x_put_pix_row(int y, unsigned page, const uint16_t* xs, const uint16_t* colours, int count);
// x_put_pix(x, y, page, colours[x]) for x from 0 to count − 1, in one call.
void x_put_row(int y, unsigned page, const uint8_t* colours, int count);
int x_get_pix(int x, int y, unsigned page);
void x_line(int x1, int y1, int x2, int y2, int colour, unsigned page);
// Columns x1 to x2 − 1 of rows y1 to y2 − 1.
void x_rect_fill(int x1, int y1, int x2, int y2, unsigned page, int colour);

void x_text_init();
// The width in pixels x_printf would give `text` in the current font (0 before
// x_text_init).
int x_text_width(const char* text);
// The font block (4-byte header, then glyphs) must stay in memory while text is drawn.
void x_register_userfont(const unsigned char* font);
void x_set_font(int id);
// Formats as printf (at most 99 characters) and draws from (x, y), the top-left corner
// of the first character; returns the column after the text.
int x_printf(int x, int y, unsigned page, int colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

constexpr int USER_FONT_GLYPH_BYTES = 4096;
