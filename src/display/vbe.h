// The program's own video BIOS routines: the VBE call wrapper, the widening of the
// VESA screen's logical scan line, and the display start (with the row negated while
// invert_vertical is set).
#pragma once

#include <cstdint>

// The processor registers before and after a video BIOS call.
struct VBERegs {
    uint16_t ax, bx, cx, dx, si, di, es, ds;
};

// Issues interrupt 10h with `regs` and stores the registers back; 1 when AX is 004Fh
// afterwards (a supported function that succeeded), else 0.
int16_t callVBE(VBERegs& regs);

// Asks for a logical line of `width` pixels; stores the bytes per line, the last pixel
// of the granted line and the last line that fits in video memory.
void setScanlineLength(int16_t width, int16_t* bytes_per_line, int16_t* last_column, int16_t* last_row);

// Shows video-memory pixel (x, y) at the top-left corner.
void setstart(int16_t x, int16_t y);
