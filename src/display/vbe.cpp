/*
 * Wraps interrupt 10h so that callers fill a VBERegs, pass it to callVBE and read the answers from
 * the same struct.
 */
#include "display/vbe.h"

#include "state/program_state.h"
#include "platform/vesa_kit.h"
#include "platform/video_bios.h"

int16_t callVBE(VBERegs& regs) {
    BiosRegisters bios{regs.ax, regs.bx, regs.cx, regs.dx, regs.si, regs.di, regs.es, regs.ds};
    int10h(bios);
    regs = VBERegs{bios.ax, bios.bx, bios.cx, bios.dx, bios.si, bios.di, bios.es, bios.ds};
    return regs.ax == VBE_SUCCESS ? 1 : 0;
}

void setScanlineLength(int16_t width, int16_t* bytes_per_line, int16_t* last_column, int16_t* last_row) {
    VBERegs regs{};
    regs.ax = 0x4F06;
    regs.bx = 0;  // set the length in pixels
    regs.cx = static_cast<uint16_t>(width);
    // The call overwrites the request: cx comes back as the granted width, so 640 granted gives
    // last column 639.
    callVBE(regs);
    *bytes_per_line = static_cast<int16_t>(regs.bx);
    *last_column = static_cast<int16_t>(regs.cx - 1);
    *last_row = static_cast<int16_t>(regs.dx - 1);
}

void setstart(int16_t x, int16_t y) {
    ProgramState& s = state();
    // The negated row wraps to 16 bits: y = 10 is passed as 65526.
    if (s.invert_vertical == 1)
        setSuperVGADisplayStart(x, static_cast<uint16_t>(-y));
    else
        setSuperVGADisplayStart(x, static_cast<uint16_t>(y));
}
