/*
 * Checks mode setting, drawing and text by writing through the x_ calls and reading the result
 * back, with the headless screen in place of a display. A test sets its mode first, because a new
 * mode clears memory, fixes the row length and drops the font, so drawing and x_text_init have to
 * follow it. Pixels are read back by column, row and page with x_get_pix, or by address with
 * vmem_read, where the address is row × logical width + column + 4 × page. x_printf answers with
 * the column where the text ends.
 */
#include "platform/mode_x_kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless_fixture.h"
#include "platform/video_memory.h"

namespace {

using ModeXKit = HeadlessScreen;

TEST_F(ModeXKit, EveryModeSetsItsSizeAndClearsMemory) {
    for (int mode = 0; mode < X_MODE_COUNT; ++mode) {
        // Written again before every mode, so that a mode which failed to clear memory could not
        // pass on the zero left by the one before.
        vmem_write(123456, 7);
        const XModeSize size = X_MODE_SIZES[mode];
        EXPECT_EQ(x_set_mode(mode, size.width), size.width) << "mode " << mode;
        EXPECT_EQ(ScrnPhysicalPixelWidth, size.width);
        EXPECT_EQ(ScrnPhysicalHeight, size.height);
        EXPECT_EQ(CurrXMode, mode);
        EXPECT_EQ(VisiblePageOffs, 0);
        EXPECT_EQ(vmem_read(123456), 0) << "memory cleared by mode " << mode;
        EXPECT_TRUE(headless_window_open());
        EXPECT_EQ(headless_window_width(), size.width);
        EXPECT_EQ(headless_window_height(), size.height);
    }
    EXPECT_EQ(X_MODE_SIZES[11].width, 376);
    EXPECT_EQ(X_MODE_SIZES[11].height, 564);
    EXPECT_EQ(X_MODE_SIZES[13].height, 240);
}

// Mode 9 goes first so that the refused calls have a state to spoil: after -1 the current mode and
// its 360 rows must still be there.
TEST_F(ModeXKit, ModesOutsideTheTableAreRefused) {
    x_set_mode(9, 360);
    EXPECT_EQ(x_set_mode(14, 320), -1);
    EXPECT_EQ(x_set_mode(-1, 320), -1);
    EXPECT_EQ(CurrXMode, 9);
    EXPECT_EQ(ScrnPhysicalHeight, 360);
}

// A request of 100 is raised to the 320 of the screen, and 643 is rounded up to 81 × 8 = 648. Rows
// lie a logical width apart, so pixel (0, 1) is at address 648 although only 320 columns are
// visible.
TEST_F(ModeXKit, LogicalWidthIsAtLeastTheScreenAndAMultipleOfEight) {
    EXPECT_EQ(x_set_mode(0, 100), 320);
    EXPECT_EQ(x_set_mode(0, 643), 648);
    EXPECT_EQ(ScrnLogicalPixelWidth, 648);
    EXPECT_EQ(ScrnPhysicalPixelWidth, 320);
    x_put_pix(0, 1, 0, 9);
    EXPECT_EQ(vmem_read(648), 9);
}

TEST_F(ModeXKit, RectFillExcludesTheSecondCorner) {
    x_set_mode(0, 320);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 320; ++x) x_put_pix(x, y, 0, 5);
    x_rect_fill(0, 0, 320, 14, 0, 0);
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(x_get_pix(x, 13, 0), 0);
        EXPECT_EQ(x_get_pix(x, 14, 0), 5) << "row 14 left alone, column " << x;
    }
    // Covers columns 10 and 11 of rows 15 and 16, so four pixels; column 12 and row 17 belong to
    // the excluded corner.
    x_rect_fill(10, 15, 12, 17, 0, 1);
    EXPECT_EQ(x_get_pix(10, 15, 0), 1);
    EXPECT_EQ(x_get_pix(11, 16, 0), 1);
    EXPECT_EQ(x_get_pix(12, 15, 0), 5);
    EXPECT_EQ(x_get_pix(10, 17, 0), 5);
    x_rect_fill(20, 15, 20, 18, 0, 1);  // no columns: nothing
    EXPECT_EQ(x_get_pix(20, 15, 0), 5);
}

TEST_F(ModeXKit, NothingIsWrittenOutsideVideoMemory) {
    x_set_mode(8, 360);
    x_put_pix(-5, -5, 0, 3);
    x_put_pix(30000, 30000, 0xFFFF, 3);
    x_rect_fill(-1000, -1000, 30000, 30000, 0, 4);
    x_line(-100, -100, 32000, 32000, 6, 0);
    x_printf(32000, 32000, 0, 255, "far away");
    // Reads outside memory answer 0, both one below the first address and at VIDEO_MEMORY_BYTES,
    // which is one past the last.
    EXPECT_EQ(x_get_pix(30000, 30000, 0xFFFF), 0);
    EXPECT_EQ(vmem_read(-1), 0);
    EXPECT_EQ(vmem_read(VIDEO_MEMORY_BYTES), 0);
}

TEST_F(ModeXKit, PagesAreOffsetsIntoVideoMemory) {
    x_set_mode(0, 320);
    x_put_pix(1, 0, 100, 8);
    // The address is 4 × 100 + 1 = 401, so the same column and row on page 0 name another pixel,
    // still 0.
    EXPECT_EQ(vmem_read(401), 8);  // 100 bytes of each of the four planes
    EXPECT_EQ(x_get_pix(1, 0, 100), 8);
    EXPECT_EQ(x_get_pix(1, 0, 0), 0);
}

TEST_F(ModeXKit, LinesIncludeBothEnds) {
    x_set_mode(0, 320);
    x_line(10, 10, 20, 15, 7, 0);
    EXPECT_EQ(x_get_pix(10, 10, 0), 7);
    EXPECT_EQ(x_get_pix(20, 15, 0), 7);
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) drawn += x_get_pix(x, y, 0) == 7;
    EXPECT_EQ(drawn, 11);  // one pixel per column of an x-major line
    // Drawn upwards, from row 40 to row 30: the order of the ends must not matter.
    x_line(5, 40, 5, 30, 2, 0);
    for (int y = 30; y <= 40; ++y) EXPECT_EQ(x_get_pix(5, y, 0), 2);
}

TEST_F(ModeXKit, TextWaitsForTextInit) {
    x_set_mode(0, 320);
    x_printf(0, 0, 0, 255, "ABC");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(x_get_pix(x, y, 0), 0);
    x_text_init();
    EXPECT_EQ(x_printf(0, 0, 0, 255, "ABC"), 24);  // the 8 × 8 font
    int ink = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) ink += x_get_pix(x, y, 0) == 255;
    EXPECT_GT(ink, 20);
}

// The background runs from 1 to 200 and so can never be mistaken for the ink, 255. A pixel that is
// not ink must still hold its own background value, which shows that the gaps within the character
// cells are not painted.
TEST_F(ModeXKit, PrintLeavesThePictureBetweenTheStrokes) {
    x_set_mode(9, 360);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) x_put_pix(x, y, 0, (x + y) % 200 + 1);
    x_text_init();
    x_set_font(1);  // 8 × 14
    x_printf(0, 0, 0, 255, "Scene: %d", 42);
    int ink = 0, picture = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) {
            int c = x_get_pix(x, y, 0);
            if (c == 255) ++ink;
            else {
                EXPECT_EQ(c, (x + y) % 200 + 1) << x << "," << y;
                ++picture;
            }
        }
    EXPECT_GT(ink, 40);
    EXPECT_GT(picture, ink);
}

// A proportional font block: "A" 3 pixels wide advancing 4, "B" a single column
// advancing 2, first code 'A', 2 rows.
std::vector<unsigned char> tiny_font() {
    // Byte 0 is the first code, byte 2 the height and byte 3 the fixed width, where 0 means that
    // each glyph has its own. A glyph is its rows followed by its advance, here 3 bytes. The block
    // is much longer than two glyphs so that later codes find zeros, an empty shape with no
    // advance.
    std::vector<unsigned char> font(4100, 0);
    font[0] = 'A';
    font[2] = 2;
    font[3] = 0;
    const unsigned char glyphs[] = {0x07, 0x05, 4, 0x01, 0x01, 2};
    std::memcpy(font.data() + 4, glyphs, sizeof glyphs);
    return font;
}

TEST_F(ModeXKit, UserFontDrawsBitZeroLeftmostAndAdvancesByEachWidth) {
    x_set_mode(0, 320);
    std::vector<unsigned char> font = tiny_font();
    x_text_init();
    x_register_userfont(font.data());
    x_set_font(2);
    EXPECT_EQ(x_printf(10, 5, 0, 9, "ABA"), 10 + 4 + 2 + 4);
    // The columns are A (4), B (2) and A (4), each with its blank last column. 0x05 in the second
    // row of A gives "1.1.".
    const char* expected[] = {"111.1.111.", "1.1.1.1.1."};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(x_get_pix(10 + x, 5 + row, 0), expected[row][x] == '1' ? 9 : 0) << x << "," << row;
    // Codes the font has no glyph for draw nothing and take no room.
    EXPECT_EQ(x_printf(0, 20, 0, 9, "@a"), 0);
}

// Byte 3 is 5 here, so two characters advance 10 whatever their shapes, which are blank. Selecting
// font 2 before it is registered is not remembered: it has to be selected again afterwards.
TEST_F(ModeXKit, FixedWidthUserFontAndFontSelection) {
    x_set_mode(0, 320);
    std::vector<unsigned char> font(4100, 0);
    font[0] = 0;
    font[2] = 16;
    font[3] = 5;
    x_text_init();
    x_set_font(2);  // nothing registered yet: the 8 × 8 font stays
    EXPECT_EQ(x_printf(0, 0, 0, 1, "ab"), 16);
    x_register_userfont(font.data());
    x_set_font(2);
    EXPECT_EQ(x_printf(0, 0, 0, 1, "ab"), 10);
    x_set_font(0);
    EXPECT_EQ(x_printf(0, 0, 0, 1, "ab"), 16);
}

TEST_F(ModeXKit, PrintIsCutAtNinetyNineCharacters) {
    x_set_mode(6, 320);
    x_text_init();
    std::string long_text(150, 'x');
    // The cut is made on the formatted text, not on the format, which is only two characters long.
    EXPECT_EQ(x_printf(0, 0, 0, 1, "%s", long_text.c_str()), 99 * 8);
}

TEST_F(ModeXKit, ANewModeForgetsTheUserFont) {
    std::vector<unsigned char> font = tiny_font();
    x_set_mode(0, 320);
    x_text_init();
    x_register_userfont(font.data());
    x_set_font(2);
    x_set_mode(1, 320);
    // An unchanged column of 0 rules out both fonts: the user font would end at 4 and the 8 × 8
    // font at 8.
    EXPECT_EQ(x_printf(0, 0, 0, 1, "A"), 0);  // no text until the next x_text_init
}

TEST_F(ModeXKit, TextModeClosesTheWindowAndClearsMemory) {
    x_set_mode(4, 376);
    x_put_pix(3, 3, 0, 3);
    x_text_mode();
    EXPECT_FALSE(headless_window_open());
    EXPECT_FALSE(screen_mode().graphics);
    // Read by address, 3 × 376 + 3, using the row length of the mode that has just been left.
    EXPECT_EQ(vmem_read(3 * 376 + 3), 0);
}

// Retraces fall on multiples of 1000 / 70 ms, about 14.29. A wait that starts exactly on one lasts
// a full frame, and a wait that starts at 1005 ends at 1014.29, not a frame later at 1019.29. The
// clock ticks about 18.2 times a second, so 1014.29 ms is 18 whole ticks.
TEST_F(ModeXKit, RetraceComesSeventyTimesASecond) {
    x_set_mode(0, 320);
    timer_set_virtual_ms(0);
    x_wait_vsync();
    EXPECT_NEAR(timer_now_ms(), 1000.0 / 70, 1e-9);
    for (int n = 0; n < 69; ++n) x_wait_vsync();
    EXPECT_NEAR(timer_now_ms(), 1000.0, 1e-6);
    timer_set_virtual_ms(1005);  // part-way through a frame: the next retrace start
    x_wait_vsync();
    EXPECT_NEAR(timer_now_ms(), 1000.0 + 1000.0 / 70, 1e-6);
    EXPECT_EQ(clock_ticks(), 18);
}

}  // namespace
