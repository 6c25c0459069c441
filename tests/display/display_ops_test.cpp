#include "display/display_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless_fixture.h"
#include "platform/mode_x_kit.h"
#include "platform/vesa_kit.h"
#include "platform/video_memory.h"

namespace {

class DisplayOps : public HeadlessScreen {
protected:
    void mode_x() {
        state().video_type = 0;
        state().scr_width = 320;
        x_set_mode(0, 320);
    }
    void vesa() {
        state().video_type = 1;
        initSuperVGA();
        setSuperVGAMode(0x101);
        state().scr_width = maxx;
    }
};

TEST_F(DisplayOps, PixelsInBothFamilies) {
    mode_x();
    display_put_pixel(5, 6, 42);
    EXPECT_EQ(x_get_pix(5, 6, 0), 42);
    EXPECT_EQ(display_get_pixel(5, 6), 42);
    vesa();
    display_put_pixel(600, 400, 43);
    EXPECT_EQ(vmem_read(400 * 640 + 600), 43);
    EXPECT_EQ(display_get_pixel(600, 400), 43);
}

// A row written whole sets exactly its pixels, in either family; a run past either end
// of video memory is cut to it.
TEST_F(DisplayOps, AWholeRowEqualsItsPixelsOneByOne) {
    std::vector<uint8_t> row(640);
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<uint8_t>(x * 7 + 3);
    mode_x();
    display_put_row(9, row.data(), 320);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(display_get_pixel(x, 9), row[static_cast<size_t>(x)]) << x;
    EXPECT_EQ(display_get_pixel(0, 10), 0);
    vesa();
    display_put_row(479, row.data(), 639);
    for (int x = 0; x < 639; ++x) ASSERT_EQ(display_get_pixel(x, 479), row[static_cast<size_t>(x)]) << x;
    EXPECT_EQ(display_get_pixel(639, 479), 0);
    const std::vector<uint8_t> before(vmem_data(), vmem_data() + VIDEO_MEMORY_BYTES);
    vmem_write_run(VIDEO_MEMORY_BYTES - 4, row.data(), 16);  // cut to the memory's last 4 bytes
    vmem_write_run(-8, row.data(), 10);                      // only bytes 8 and 9 land, at 0 and 1
    EXPECT_EQ(vmem_read(VIDEO_MEMORY_BYTES - 1), row[3]);
    EXPECT_EQ(vmem_read(0), row[8]);
    EXPECT_EQ(vmem_read(1), row[9]);
    EXPECT_EQ(vmem_read(2), before[2]);
}

TEST_F(DisplayOps, FillRowsCoversTheWidthOfEachFamily) {
    mode_x();
    for (int y = 0; y < 30; ++y) display_line(0, y, 319, y, 7);
    display_fill_rows(0, 27, 0);
    EXPECT_EQ(display_get_pixel(319, 26), 0);
    EXPECT_EQ(display_get_pixel(0, 27), 7);
    vesa();
    for (int y = 0; y < 30; ++y) display_line(0, y, 639, y, 7);
    display_fill_rows(0, 28, 0);
    EXPECT_EQ(display_get_pixel(639, 27), 0);
    EXPECT_EQ(display_get_pixel(0, 28), 7);
}

// A rectangle covers its columns x1 … x2 − 1 and rows y1 … y2 − 1, nothing around it,
// in either family.
TEST_F(DisplayOps, FillRectCoversExactlyItsColumnsAndRows) {
    for (bool family_x : {true, false}) {
        family_x ? mode_x() : vesa();
        for (int y = 0; y < 20; ++y) display_line(0, y, 100, y, 7);
        display_fill_rect(10, 3, 50, 14, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x <= 100; ++x) {
                const bool inside = x >= 10 && x < 50 && y >= 3 && y < 14;
                ASSERT_EQ(display_get_pixel(x, y), inside ? 0 : 7) << (family_x ? "Mode X " : "VESA ") << x << "," << y;
            }
    }
}

// The family is the state's video_type, and only VESA leaves the size one short.
TEST_F(DisplayOps, TheFamilyAndTheSizeShortfall) {
    state().video_type = 0;
    EXPECT_TRUE(::mode_x());
    EXPECT_EQ(screen_size_shortfall(), 0);
    state().video_type = 1;
    EXPECT_FALSE(::mode_x());
    EXPECT_EQ(screen_size_shortfall(), 1);
}

TEST_F(DisplayOps, PrintUsesTheFamilysFont) {
    mode_x();
    x_text_init();
    display_print(0, 0, 255, "%d", 8);
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ink += display_get_pixel(x, y) == 255;
    EXPECT_GT(ink, 0);
    for (int x = 0; x < 8; ++x) EXPECT_NE(display_get_pixel(x, 9), 255);  // 8 rows
    vesa();
    display_print(0, 0, 200, "Palette filename: %s", "x.map");
    int low = 0;
    for (int x = 0; x < 160; ++x) low += display_get_pixel(x, 10) == 200;
    EXPECT_GT(low, 0);  // the 8 × 16 font reaches below row 8
}

TEST_F(DisplayOps, ClearAndFramePacing) {
    mode_x();
    display_put_pixel(1, 1, 3);
    display_clear();
    EXPECT_EQ(display_get_pixel(1, 1), 0);
    timer_set_virtual_ms(0);
    display_wait_frame();
    EXPECT_NEAR(timer_now_ms(), 1000.0 / 70, 1e-9);
    vesa();
    display_put_pixel(639, 479, 3);
    display_clear();
    EXPECT_EQ(display_get_pixel(639, 479), 0);
    timer_set_virtual_ms(0);
    display_wait_frame();
    EXPECT_DOUBLE_EQ(timer_now_ms(), 10);
}

}  // namespace
