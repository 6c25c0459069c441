// The display-family layer: each operation the renderers and loops need, with the one
// test of video_type that picks the Mode X kit (on the visible page) or the VESA kit.
#pragma once

#include <cstdint>

void display_put_pixel(int x, int y, int colour);
int display_get_pixel(int x, int y);
// Whole rows first_row to end_row − 1 in `colour`: Mode X by x_rect_fill over scr_width
// columns, VESA by line from column 0 to maxx.
void display_fill_rows(int first_row, int end_row, int colour);
void display_line(int x1, int y1, int x2, int y2, int colour);
// Formatted text at (x, y): the graphics font on Mode X, the kit's 8 × 16 font on VESA.
void display_print(int x, int y, int colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The whole screen in colour 0 (Mode X: its visible size; VESA: clear).
void display_clear();
// One pass of the pace of palette cycling: a retrace on Mode X, 10 ms on VESA.
void display_wait_frame();
constexpr unsigned VESA_FRAME_DELAY_MS = 10;
