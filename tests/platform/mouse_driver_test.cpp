/*
 * Checks the mouse driver as a DOS program sees it: the headless calls move the pointer and press
 * buttons, and interrupt 33h calls read back what the driver made of them. Pointer positions go in
 * as window pixels and pass through the window's scale and letterbox to a mode pixel. They come
 * out in driver units, where CX is twice the column and DX is the row, halved on screens of more
 * than 200 rows. Button counts and motion build up between calls and are cleared by reading, so
 * the order of the reads matters.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include "platform/headless_fixture.h"
#include "platform/mode_x_kit.h"
#include "platform/vesa_kit.h"

namespace {

using MouseDriver = HeadlessScreen;

// AX selects the function: 0 resets, 1 and 2 show and hide the cursor, 3 reads position and
// buttons, 4 sets the position, 5 and 6 count presses and releases, 7 and 8 set the limits, 11
// reads motion and 15 sets the mickey ratio. The answer comes back in the same registers.
MouseRegisters int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    MouseRegisters r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int33h(r);
    return r;
}

struct PointerCase {
    int mode, scale;
    double window_x, window_y;
    int pixel_x, pixel_y;  // the pixel under the pointer
};

// The driver's position, put through the program's own conversion (halve x; double y
// on screens of more than 200 rows), lands on the pixel under the pointer (on the
// even row at or above it where rows are doubled).
TEST_F(MouseDriver, PositionsAtWindowScalesOneAndTwo) {
    // In the last case, window (751, 1127) at scale 2 is pixel (375, 563). The driver halves row
    // 563 to 281, and doubling gives 562, the even row above.
    const PointerCase cases[] = {
        {0, 1, 100, 50, 100, 50},   {0, 2, 201, 101, 100, 50},  {0, 2, 639, 399, 319, 199},
        {8, 1, 100, 50, 100, 50},   {8, 2, 201, 101, 100, 50},  {8, 1, 359, 479, 359, 478},
        {8, 2, 0, 0, 0, 0},         {11, 2, 751, 1127, 375, 562},
    };
    for (const PointerCase& c : cases) {
        headless_set_window_scale(c.scale);
        x_set_mode(c.mode, X_MODE_SIZES[c.mode].width);
        ASSERT_EQ(int33(0).ax, 0xFFFF);
        headless_mouse_to(c.window_x, c.window_y);
        MouseRegisters r = int33(3);
        int x = static_cast<int16_t>(r.cx) >> 1;
        int y = static_cast<int16_t>(r.dx);
        if (X_MODE_SIZES[c.mode].height > 200) y *= 2;
        EXPECT_EQ(x, c.pixel_x) << "mode " << c.mode << " scale " << c.scale;
        EXPECT_EQ(y, c.pixel_y) << "mode " << c.mode << " scale " << c.scale;
    }
}

// Positions are taken relative to the picture, so window x 500 is (500 - 180) / 2 = pixel 160,
// reported as 320. The bars on either side count as the nearest edge column, 0 or 319.
TEST_F(MouseDriver, PointerOutsideTheLetterboxIsHeldAtTheEdge) {
    x_set_mode(0, 320);
    headless_resize_window(1000, 400);  // picture 640 × 400 at x 180
    headless_mouse_to(100, 200);
    EXPECT_EQ(int33(3).cx, 0);
    headless_mouse_to(180 + 320, 200);
    EXPECT_EQ(int33(3).cx, 320);  // pixel 160
    headless_mouse_to(990, 399);
    MouseRegisters r = int33(3);
    EXPECT_EQ(r.cx, 638);
    EXPECT_EQ(r.dx, 199);
}

// A press that is already over is still shown as down for one read, so a program that polls slowly
// does not miss it. Button n has the value 1 << n, so buttons 1 and 2 together read 6.
TEST_F(MouseDriver, AQuickClickIsReportedAtTheNextRead) {
    x_set_mode(0, 320);
    int33(0);
    headless_mouse_button(0, true);
    headless_mouse_button(0, false);
    EXPECT_EQ(int33(3).bx, 1);
    EXPECT_EQ(int33(3).bx, 0);
    headless_mouse_button(1, true);
    EXPECT_EQ(int33(3).bx, 2);
    EXPECT_EQ(int33(3).bx, 2);  // still held
    headless_mouse_button(2, true);
    EXPECT_EQ(int33(3).bx, 6);
}

TEST_F(MouseDriver, PressAndReleaseCounts) {
    x_set_mode(0, 320);
    int33(0);
    headless_mouse_to(10, 20);
    headless_mouse_button(0, true);
    headless_mouse_button(0, false);
    headless_mouse_to(30, 40);
    headless_mouse_button(0, true);
    // Gives the number of presses and the place of the last one, (30, 40), with the column doubled
    // to 60. AX is 1 because the button is still down. Releases have a count and a place of their
    // own, which this call leaves alone.
    MouseRegisters press = int33(5, 0);
    EXPECT_EQ(press.ax, 1);
    EXPECT_EQ(press.bx, 2);
    EXPECT_EQ(press.cx, 60);
    EXPECT_EQ(press.dx, 40);
    EXPECT_EQ(int33(5, 0).bx, 0);  // counted since the last call
    MouseRegisters release = int33(6, 0);
    EXPECT_EQ(release.bx, 1);
    EXPECT_EQ(release.cx, 20);
}

// The move to (100, 100) only gives the motion its starting point. After that the net distance
// counts, not the path: 10 columns right and 5 back leave 5, which is 10 mickeys.
TEST_F(MouseDriver, MotionCountersCountMickeysSinceTheLastRead) {
    x_set_mode(8, 360);  // a tall screen: one mickey a row, two a column
    int33(0);
    headless_mouse_to(100, 100);
    headless_mouse_to(110, 108);
    headless_mouse_to(105, 104);
    MouseRegisters r = int33(11);
    EXPECT_EQ(static_cast<int16_t>(r.cx), 10);
    EXPECT_EQ(static_cast<int16_t>(r.dx), 4);
    r = int33(11);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    headless_mouse_to(105, 96);
    EXPECT_EQ(static_cast<int16_t>(int33(11).dx), -8);
    // The ratios are mickeys per 8 driver units, 8 across and 16 down after a reset. A column is
    // two units and a row here half a unit, so one step each way now gives 4 and 2.
    int33(15, 0, 16, 32);  // twice the mickeys per pixel
    headless_mouse_to(106, 97);
    r = int33(11);
    EXPECT_EQ(r.cx, 4);
    EXPECT_EQ(r.dx, 2);
}

// Limits are in driver units and hold both ways of moving. Setting (5, 500) ends at (10, 180), and
// the pointer at column 319, which is 638 in driver units, is held at 300.
TEST_F(MouseDriver, LimitsAndSetPosition) {
    x_set_mode(0, 320);
    int33(0);
    int33(7, 0, 300, 10);  // reversed: swapped as the driver does
    int33(8, 0, 20, 180);
    int33(4, 0, 5, 500);
    MouseRegisters r = int33(3);
    EXPECT_EQ(r.cx, 10);
    EXPECT_EQ(r.dx, 180);
    headless_mouse_to(319, 0);
    r = int33(3);
    EXPECT_EQ(r.cx, 300);
    EXPECT_EQ(r.dx, 20);
}

// Mode 0x101 is 640 × 480, so its middle pixel (320, 240) reads as (640, 120). The cursor level is
// -1 after a reset. Showing never raises it above 0, while every hide lowers it, so two hides need
// two shows.
TEST_F(MouseDriver, ResetCentresAndHidesTheCursor) {
    initSuperVGA();
    setSuperVGAMode(0x101);
    MouseRegisters r = int33(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 3);
    r = int33(3);
    EXPECT_EQ(r.cx, 640);
    EXPECT_EQ(r.dx, 120);
    EXPECT_EQ(mouse_driver_state().cursor_level, -1);
    int33(1);
    EXPECT_EQ(mouse_driver_state().cursor_level, 0);
    int33(1);
    EXPECT_EQ(mouse_driver_state().cursor_level, 0);
    int33(2);
    int33(2);
    EXPECT_EQ(mouse_driver_state().cursor_level, -2);
}

// By default the driver is there only if a display is, and without it a reset answers 0 in AX. A
// presence of Installed overrides the missing display.
TEST_F(MouseDriver, VectorIsNullWithoutADriver) {
    uint16_t segment, offset;
    dos_get_interrupt_vector(0x33, segment, offset);
    EXPECT_TRUE(segment || offset);
    headless_set_display(false);
    dos_get_interrupt_vector(0x33, segment, offset);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(int33(0).ax, 0);
    mouse_driver_set_presence(MousePresence::Installed);
    dos_get_interrupt_vector(0x33, segment, offset);
    EXPECT_TRUE(segment || offset);
}

}  // namespace
