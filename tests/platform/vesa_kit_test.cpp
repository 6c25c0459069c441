#include "platform/vesa_kit.h"

#include <gtest/gtest.h>

#include "platform/headless_fixture.h"
#include "platform/video_memory.h"

namespace {

using VesaKit = HeadlessScreen;

struct VesaModeCase {
    int mode, width, height;
};

TEST_F(VesaKit, ReportsVersionTwo) { EXPECT_EQ(initSuperVGA(), 0x0200); }

TEST_F(VesaKit, WithoutVesaBiosTheVersionIsZero) {
    vbe_set_bios_version(0);
    EXPECT_EQ(initSuperVGA(), 0);
    vbe_set_bios_version(0x0101);
    EXPECT_EQ(initSuperVGA(), 0x0101);
}

TEST_F(VesaKit, TheFiveStandardModes) {
    const VesaModeCase cases[] = {
        {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024},
    };
    initSuperVGA();
    for (const VesaModeCase& c : cases) {
        vmem_write(5000, 1);
        ASSERT_EQ(setSuperVGAMode(c.mode), 1) << std::hex << c.mode;
        EXPECT_EQ(maxx, c.width - 1);
        EXPECT_EQ(maxy, c.height - 1);
        EXPECT_EQ(bytesperline, c.width);
        EXPECT_EQ(vmem_read(5000), 0);
        EXPECT_EQ(screen_mode().family, FAMILY_VESA);
        EXPECT_EQ(headless_window_width(), c.width);
        EXPECT_EQ(headless_window_height(), c.height);
        // Flag bit 14 (linear frame buffer) names the same mode.
        ASSERT_EQ(setSuperVGAMode(c.mode | 0x4000), 1);
        EXPECT_EQ(maxx, c.width - 1);
    }
}

TEST_F(VesaKit, AnUnknownModeIsRefusedAndChangesNothing) {
    initSuperVGA();
    setSuperVGAMode(0x103);
    putPixel(3, 4, 77);
    for (int mode : {0x102, 0x104, 0x108, 0x111, 0x13, 0x1FF}) {
        EXPECT_EQ(setSuperVGAMode(mode), 0) << std::hex << mode;
        EXPECT_EQ(maxx, 799);
        EXPECT_EQ(maxy, 599);
        EXPECT_EQ(bytesperline, 800);
        EXPECT_EQ(getPixel(3, 4), 77);
    }
}

TEST_F(VesaKit, PixelsClearAndLinesFollowBytesPerLine) {
    initSuperVGA();
    setSuperVGAMode(0x101);
    putPixel(10, 2, 0x1234);  // the low byte is the colour
    EXPECT_EQ(vmem_read(2 * 640 + 10), 0x34);
    EXPECT_EQ(getPixel(10, 2), 0x34);
    line(0, 5, maxx, 5, 9);
    for (int x = 0; x <= 639; ++x) ASSERT_EQ(getPixel(x, 5), 9);
    EXPECT_EQ(getPixel(0, 6), 0);
    bytesperline = 1000;  // as a widened line leaves it
    putPixel(1, 1, 3);
    EXPECT_EQ(vmem_read(1001), 3);
    clear();
    EXPECT_EQ(vmem_read(1001), 0);
    EXPECT_EQ(vmem_read(5 * 640 + 7), 0);
    putPixel(-1, 0, 5);
    putPixel(0, 32767, 5);
    EXPECT_EQ(vmem_read(-1), 0);
}

TEST_F(VesaKit, WriteTextUsesEightBySixteenCells) {
    initSuperVGA();
    setSuperVGAMode(0x100);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) putPixel(x, y, 4);
    writeText(0, 0, "Hi", 200);
    int ink_h = 0, ink_i = 0, other = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int c = getPixel(x, y);
            if (c == 200) (x < 8 ? ink_h : ink_i)++;
            else if (c != 4) ++other;
        }
    EXPECT_GT(ink_h, 10);
    EXPECT_GT(ink_i, 4);
    EXPECT_EQ(other, 0);
    for (int y = 0; y < 20; ++y) EXPECT_NE(getPixel(16, y), 200);
}

TEST_F(VesaKit, RestoreModeReturnsToTextMode) {
    initSuperVGA();
    setSuperVGAMode(0x105);
    EXPECT_TRUE(headless_window_open());
    restoreMode();
    EXPECT_FALSE(headless_window_open());
    EXPECT_FALSE(screen_mode().graphics);
}

TEST_F(VesaKit, DisplayStartMovesTheVisiblePicture) {
    initSuperVGA();
    setSuperVGAMode(0x101);
    putPixel(8, 16, 1);
    dac_set_register(1, {63, 0, 0});
    setSuperVGADisplayStart(8, 16);
    EXPECT_EQ(vbe_last_display_start().x, 8);
    EXPECT_EQ(vbe_last_display_start().y, 16);
    std::vector<uint32_t> shot = headless_screenshot();
    EXPECT_EQ(shot[0], 0xFF0000u);
}

}  // namespace
