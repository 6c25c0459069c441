// The explorer's loop after a picture is drawn: the selection box follows the mouse
// (the right button resizes it), the status lines show the window and the box's
// window, the palette cycles, and keys run their commands.
#pragma once

#include <cstdint>

// 1 to zoom into the box (left click or space), 0 to leave (Escape, q, Q).
int16_t input_loop();

// 0 draws the box outline in colour 254; 1 puts back the pixels saved under it.
void display_box(int16_t mode);
// Saves the pixels under the outline at (box_x, box_y).
void get_box();

constexpr int16_t SMALLEST_BOX = 6;
constexpr int16_t LARGEST_BOX = 699;  // an edge and its saved pixels fit 700 entries
constexpr int BOX_COLOUR = 254;
