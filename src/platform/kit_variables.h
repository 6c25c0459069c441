// The variables of the two graphics kits that the program reads and writes itself.
#pragma once

#include <cstdint>

// Mode X kit.
extern int16_t ScrnPhysicalPixelWidth;
extern int16_t ScrnPhysicalHeight;
extern int16_t CurrXMode;
extern int16_t VisiblePageOffs;

// VESA kit: the last column and row index of the mode, and the bytes of one scan line.
extern int16_t maxx;
extern int16_t maxy;
extern int16_t bytesperline;
