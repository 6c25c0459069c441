// Palette animation: the picture's pixels never change, its colours flow through the
// DAC registers; and a random palette from the ".map" files of the current folder.
#pragma once

#include <cstdint>

// Moves the colours of registers first…last by one place: dir 1 towards lower numbers,
// any other value towards higher ones. The range is cut to registers 1–255.
void rotate_palette(int16_t first, int16_t last, int16_t dir);

// Replaces registers 1–255 with the entries (after the first) of a randomly chosen
// "*.map" file of the current folder (of the data folders when it has none), repeated
// as often as needed; register 0 becomes black.
void rand_pal();
