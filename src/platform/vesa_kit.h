// The VESA SuperVGA kit over the VBE BIOS: detection, the mode set and the way back,
// the display start, and drawing through the routines the mode set chooses. Pixels lie
// at row × bytesperline + column of video memory (bytesperline as it stands, also after
// the program widened the line), and can be read back.
#pragma once

#include <cstdint>

#include "platform/kit_variables.h"

// The VBE version as a BCD word (0x0200), 0 when there is no VESA BIOS. Notes the mode
// in force, for restoreMode.
int initSuperVGA();
// 1 when the mode is set (memory cleared, maxx, maxy, bytesperline, putPixel and clear
// for it); 0 when the BIOS refuses it, with every variable as it was.
int setSuperVGAMode(int mode);
// Back to the mode that was in force at initSuperVGA.
void restoreMode();
// Pixel (x, y) of video memory to the top-left corner of the display.
void setSuperVGADisplayStart(int x, int y);

using PutPixelRoutine = void (*)(int x, int y, int32_t colour);
using ClearRoutine = void (*)();
extern PutPixelRoutine putPixel;
// In a namespace of its own so that the symbol cannot meet a library's clear().
namespace vesa_kit {
extern ClearRoutine clear;
}
using vesa_kit::clear;

// putPixel(xs[k], y, colours[k]) for k from 0 to count − 1, in one call.
void putPixels(int y, const uint16_t* xs, const uint16_t* colours, int count);
// putPixel(x, y, colours[x]) for x from 0 to count − 1, in one call.
void putRow(int y, const uint8_t* colours, int count);
void line(int x1, int y1, int x2, int y2, int32_t colour);
// The text with the kit's 8 × 16 font, 8 pixels a character from (x, y).
void writeText(int x, int y, const char* text, int32_t colour);
// The colour index at row y, column x of video memory.
int getPixel(int x, int y);
