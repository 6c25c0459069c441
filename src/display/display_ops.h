// The display-family layer: each operation the renderers and loops need, with the one
// test of video_type that picks the Mode X kit (on the visible page) or the VESA kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The family of the screen the state asks for: the Mode X family (video_type 0) or the
// VESA family. Code above display/ that must act by family asks this, never video_type.
bool mode_x();

// Once a VESA mode is set, scr_width and scr_height hold its last column and row (the
// kit's maxx and maxy), one short of its size, since the screen mapping divides by them: the
// 1 to add back for the size (0 on Mode X, where they stay the size).
int16_t screen_size_shortfall();

void display_put_pixel(int x, int y, int colour);
// display_put_pixel(xs[k], y, colours[k]) for k from 0 to count − 1: one family test
// for a row's pixels.
void display_put_pixels(int y, const uint16_t* xs, const uint16_t* colours, int count);
// display_put_pixel(x, y, colours[x]) for x from 0 to count − 1: a whole row at once.
void display_put_row(int y, const uint8_t* colours, int count);
int display_get_pixel(int x, int y);
// Whole rows first_row to end_row − 1 in `colour`: Mode X by x_rect_fill over scr_width
// columns, VESA by line from column 0 to maxx.
void display_fill_rows(int first_row, int end_row, int colour);
// Columns x1 to x2 − 1 of rows y1 to y2 − 1 in `colour` (Mode X by x_rect_fill, VESA
// by one line per row).
void display_fill_rect(int x1, int y1, int x2, int y2, int colour);
void display_line(int x1, int y1, int x2, int y2, int colour);
// Formatted text at (x, y): the graphics font on Mode X, the kit's 8 × 16 font on VESA.
void display_print(int x, int y, int colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The width in pixels display_print gives `text`.
int display_text_width(const char* text);
// The pieces joined into as few lines as fit in `width` pixels, in order: each line
// takes the next pieces while they fit (spaces at a line's end dropped); a piece too
// wide for any line has one of its own.
std::vector<std::string> display_lay_out(const std::vector<std::string>& pieces, int width);
// The whole screen in colour 0 (Mode X: its visible size; VESA: clear).
void display_clear();
// One pass of the pace of palette cycling: a retrace on Mode X, 10 ms on VESA.
void display_wait_frame();
constexpr unsigned VESA_FRAME_DELAY_MS = 10;
constexpr int VESA_CHAR_WIDTH = 8;  // the VESA kit's font: 8 pixels a character
