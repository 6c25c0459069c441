/*
 * Checks the VESA calls against the headless screen: the register interface, the scan line length
 * and the display start. Each test calls initSuperVGA and then sets a mode before it uses the
 * rest, and results come back through registers, shared globals or the screenshot.
 */
#include "display/vbe.h"

#include <gtest/gtest.h>

#include "platform/headless_fixture.h"
#include "platform/vesa_kit.h"

namespace {

using Vbe = HeadlessScreen;

TEST_F(Vbe, CallVbeReportsSuccessByAx) {
    initSuperVGA();
    setSuperVGAMode(0x101);
    VBERegs get{0x4F06, 0x0001, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(callVBE(get), 1);
    EXPECT_EQ(get.ax, 0x004F);
    EXPECT_EQ(get.bx, 640);
    VBERegs unknown{0x4F0B, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(callVBE(unknown), 0);
    // The call is known but fails: AL is still 0x4F, while AH is 2 instead of 0.
    VBERegs refused{0x4F06, 0, 20000, 0, 0, 0, 0, 0};
    EXPECT_EQ(callVBE(refused), 0);
    EXPECT_EQ(refused.ax, 0x024F);
}

TEST_F(Vbe, ScanlineLengthsThreeResults) {
    initSuperVGA();
    setSuperVGAMode(0x105);
    setScanlineLength(1280, &bytesperline, &maxx, &maxy);  // granted as asked
    EXPECT_EQ(bytesperline, 1280);
    EXPECT_EQ(maxx, 1279);
    EXPECT_EQ(maxy, 4 * 1024 * 1024 / 1280 - 1);
    setScanlineLength(1501, &bytesperline, &maxx, &maxy);  // rounded up to 8 bytes
    EXPECT_EQ(bytesperline, 1504);
    EXPECT_EQ(maxx, 1503);
    EXPECT_EQ(maxy, 4 * 1024 * 1024 / 1504 - 1);
    // 4 MB / 8000 gives 524 rows, fewer than the mode's 768, so the old values stay.
    setScanlineLength(8000, &bytesperline, &maxx, &maxy);  // 768 rows no longer fit
    EXPECT_EQ(bytesperline, 1504);
    EXPECT_EQ(maxx, 1503);
    // Pixels now lie at the new line length, and the screen shows them so.
    putPixel(1, 1, 5);
    dac_set_register(5, {63, 63, 0});
    // The screenshot holds 1024 visible pixels a row, whatever the line length. The 6-bit level 63
    // shows as 0xFF.
    EXPECT_EQ(headless_screenshot()[1024 + 1], 0xFFFF00u);
}

TEST_F(Vbe, SetstartNegatesTheRowWhenInverted) {
    initSuperVGA();
    setSuperVGAMode(0x105);
    ProgramState& s = state();
    s.invert_vertical = 1;
    setstart(8, 16);
    EXPECT_EQ(vbe_last_display_start().x, 8);
    // -16 kept in 16 bits is 0xFFF0.
    EXPECT_EQ(vbe_last_display_start().y, 0xFFF0);
    s.invert_vertical = 0;
    setstart(8, 16);
    EXPECT_EQ(vbe_last_display_start().y, 16);
    setstart(0, 0);
    EXPECT_EQ(screen_mode().start, 0);
}

}  // namespace
