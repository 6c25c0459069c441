#include "platform/video_bios.h"

#include <gtest/gtest.h>

#include "platform/headless_fixture.h"
#include "platform/vesa_kit.h"
#include "platform/video_memory.h"

namespace {

using VideoBios = HeadlessScreen;

BiosRegisters vbe(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    BiosRegisters r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int10h(r);
    return r;
}

TEST_F(VideoBios, ScanLineLengthIsGrantedInStepsWithinVideoMemory) {
    initSuperVGA();
    setSuperVGAMode(0x101);
    struct Case {
        uint16_t wanted;
        uint16_t ax, bytes, pixels, lines;
    };
    const Case cases[] = {
        {1280, 0x004F, 1280, 1280, 3276},  // granted as asked: 4 MiB / 1280
        {1001, 0x004F, 1008, 1008, 4161},  // rounded up to 8 bytes
        {100, 0x004F, 640, 640, 6553},     // never narrower than the screen
        {8000, 0x004F, 8000, 8000, 524},
        {20000, 0x024F, 640, 640, 6553},   // beyond what the card can: the line in force
    };
    for (const Case& c : cases) {
        BiosRegisters r = vbe(0x4F06, 0, c.wanted);
        EXPECT_EQ(r.ax, c.ax) << c.wanted;
        EXPECT_EQ(r.bx, c.bytes) << c.wanted;
        EXPECT_EQ(r.cx, c.pixels) << c.wanted;
        EXPECT_EQ(r.dx, c.lines) << c.wanted;
        if (c.ax == VBE_SUCCESS) {
            EXPECT_EQ(screen_mode().line_bytes, c.bytes);
        }
        vbe(0x4F06, 0, 640);
    }
    BiosRegisters get = vbe(0x4F06, 1);
    EXPECT_EQ(get.bx, 640);
    BiosRegisters max = vbe(0x4F06, 3);
    EXPECT_EQ(max.ax, VBE_SUCCESS);
    EXPECT_EQ(max.bx, 8736);  // 4 MiB / 480 rows, in steps of 8
}

TEST_F(VideoBios, VbeFunctionsNeedAVesaMode) {
    EXPECT_EQ(vbe(0x4F06, 0, 1280).ax, VBE_INVALID_IN_MODE);
    EXPECT_EQ(vbe(0x4F07, 0, 0, 5).ax, VBE_INVALID_IN_MODE);
    EXPECT_EQ(vbe(0x4F03).bx, 0x03);
    EXPECT_EQ(vbe(0x4F08).ax, 0x4F08);  // not a function of this BIOS: AL is not 4Fh
}

TEST_F(VideoBios, DisplayStartIsSetAndReadBack) {
    initSuperVGA();
    setSuperVGAMode(0x103);
    EXPECT_EQ(vbe(0x4F07, 0, 8, 16).ax, VBE_SUCCESS);
    EXPECT_EQ(screen_mode().start, 16 * 800 + 8);
    BiosRegisters get = vbe(0x4F07, 1);
    EXPECT_EQ(get.cx, 8);
    EXPECT_EQ(get.dx, 16);
    // Rows past the end of video memory wrap, as the card's address counter does.
    vbe(0x4F07, 0, 0, 0xFFF0);
    EXPECT_GE(screen_mode().start, 0);
    EXPECT_LT(screen_mode().start, VIDEO_MEMORY_BYTES);
}

TEST_F(VideoBios, ModeSetsAndTheModeQuery) {
    EXPECT_EQ(vbe(0x0F00).ax & 0xFF, 0x03);
    vbe(0x0013);
    EXPECT_TRUE(screen_mode().graphics);
    EXPECT_EQ(screen_mode().width, 320);
    EXPECT_EQ(vbe(0x0F00).ax & 0xFF, 0x13);
    EXPECT_EQ(vbe(0x4F02, 0x105).ax, VBE_SUCCESS);
    EXPECT_EQ(vbe(0x4F03).bx, 0x105);
    EXPECT_EQ(vbe(0x4F02, 0x106).ax, VBE_FAILED);
    EXPECT_EQ(screen_mode().width, 1024);
    vbe(0x0003);
    EXPECT_FALSE(screen_mode().graphics);
}

TEST_F(VideoBios, ControllerAndModeInformation) {
    VbeControllerInfo info{};
    BiosRegisters r;
    r.ax = 0x4F00;
    int10h(r, &info);
    EXPECT_EQ(r.ax, VBE_SUCCESS);
    EXPECT_EQ(std::string(info.signature, 4), "VESA");
    EXPECT_EQ(info.total_memory, 64);
    EXPECT_EQ(info.modes[4], 0x107);
    EXPECT_EQ(info.modes[5], 0xFFFF);
    VbeModeInfo mode{};
    r = BiosRegisters{};
    r.ax = 0x4F01;
    r.cx = 0x103;
    int10h(r, &mode);
    EXPECT_EQ(r.ax, VBE_SUCCESS);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(mode.bits_per_pixel, 8);
}

}  // namespace
