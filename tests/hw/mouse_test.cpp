/*
 * Drives the ms_ wrapper functions against a simulated mouse driver and compares their results, or
 * what the driver recorded, with fixed numbers. Input comes from two sides: the mouse_driver_set_
 * calls choose whether a driver exists and how it answers a reset, while the headless_mouse_ calls
 * move the pointer and press buttons. The tests that use positions set a screen mode before they
 * call ms_reset().
 */
#include "hw/mouse.h"

#include <gtest/gtest.h>

#include "platform/headless_fixture.h"
#include "platform/mode_x_kit.h"
#include "platform/mouse_driver.h"

namespace {

using MouseWrapper = HeadlessScreen;

TEST_F(MouseWrapper, NullVectorMeansNoDriverAndNoInterrupt) {
    mouse_driver_set_presence(MousePresence::Absent);
    // No reset in these tests produces 5, so the 0 read below must have been written by
    // ms_reset().
    mouse_present = 5;
    EXPECT_EQ(ms_reset(), 0);
    EXPECT_EQ(mouse_present, 0);
}

TEST_F(MouseWrapper, ResetResultFollowsTheDriversStatus) {
    mouse_driver_set_presence(MousePresence::Installed);
    // With status 0 the result is 0 even though 3 buttons are on offer. Status 0xFFFF makes the
    // button count the result and shows in mouse_present as -1, the same 16 bits read as signed.
    mouse_driver_set_reset_answer(0x0000, 3);
    EXPECT_EQ(ms_reset(), 0);
    EXPECT_EQ(mouse_present, 0);
    mouse_driver_set_reset_answer(0xFFFF, 3);
    EXPECT_EQ(ms_reset(), 3);
    EXPECT_EQ(mouse_present, -1);
    mouse_driver_set_reset_answer(0xFFFF, 2);
    EXPECT_EQ(ms_reset(), 2);
}

TEST_F(MouseWrapper, PositionButtonsAndMotion) {
    x_set_mode(0, 320);
    ASSERT_EQ(ms_reset(), 3);
    headless_mouse_to(100, 50);
    headless_mouse_to(120, 60);
    headless_mouse_button(0, true);
    int16_t x = 0, y = 0;
    EXPECT_EQ(ms_get_mouse_pos(&x, &y), 1);
    // Columns are doubled in this 320-wide mode, so column 120 reads as 240, while rows stay as
    // they are.
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 60);
    int16_t h = 0, v = 0;
    ms_read_motion_counters(&h, &v);
    // Only the second move counts: 20 columns give 40 and 10 rows give 20.
    EXPECT_EQ(h, 40);
    EXPECT_EQ(v, 20);
    int16_t count = 0;
    EXPECT_EQ(ms_button_press_status(0, &count, &x, &y), 1);
    EXPECT_EQ(count, 1);
    headless_mouse_button(0, false);
    EXPECT_EQ(ms_button_release_status(0, &count, &x, &y), 0);
    EXPECT_EQ(count, 1);
    ms_set_mouse_pos(10, 20);
    ms_get_mouse_pos(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(MouseWrapper, DefineWindowRestrictsBothAxes) {
    x_set_mode(0, 320);
    ms_reset();
    ms_define_window(10, 20, 300, 180);
    const MouseDriverState& d = mouse_driver_state();
    EXPECT_EQ(d.min_x, 10);
    EXPECT_EQ(d.max_x, 300);
    EXPECT_EQ(d.min_y, 20);
    EXPECT_EQ(d.max_y, 180);
    // Both coordinates lie outside the window, one below its minimum and one above its maximum, so
    // each is pulled to the nearest edge.
    ms_set_mouse_pos(0, 500);
    int16_t x, y;
    ms_get_mouse_pos(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 180);
}

TEST_F(MouseWrapper, LargeCursorTakesOnlyTheLowBytesOfItsFirstTwo) {
    ms_reset();
    EXPECT_EQ(ms_set_large_graphics_cursor(0x1234, 0x5678, 0x09, 0x0A, 0xB800, 0x0010), 0);
    // The low byte of the first argument becomes the high half and the third argument the low
    // half: 0x34 and 0x09 make 0x3409.
    EXPECT_EQ(mouse_driver_state().large_cursor_bx, 0x3409);
    EXPECT_EQ(mouse_driver_state().large_cursor_cx, 0x780A);
    EXPECT_EQ(mouse_driver_state().mask_segment, 0xB800);
    EXPECT_EQ(mouse_driver_state().mask_offset, 0x0010);
}

TEST_F(MouseWrapper, OperationsTheProgramNeverCallsReachTheDriver) {
    ms_reset();
    ms_show_cursor();
    // Visibility is a counter: showing brings it to 0 and hiding takes it down to -1.
    EXPECT_EQ(mouse_driver_state().cursor_level, 0);
    ms_hide_cursor();
    EXPECT_EQ(mouse_driver_state().cursor_level, -1);
    ms_set_graphics_cursor(3, 4, 0xA000, 0x20);
    EXPECT_EQ(mouse_driver_state().hot_x, 3);
    EXPECT_EQ(mouse_driver_state().hot_y, 4);
    EXPECT_EQ(mouse_driver_state().mask_segment, 0xA000);
    ms_set_text_cursor(0, 0x77FF, 0x7700);
    EXPECT_EQ(mouse_driver_state().screen_mask, 0x77FF);
    EXPECT_EQ(mouse_driver_state().cursor_mask, 0x7700);
    ms_set_event_subroutine(0x1F, 0x1234, 0x5678);
    EXPECT_EQ(mouse_driver_state().event_mask, 0x1F);
    EXPECT_EQ(mouse_driver_state().event_segment, 0x1234);
    ms_light_pen_off();
    EXPECT_FALSE(mouse_driver_state().light_pen);
    ms_light_pen_on();
    EXPECT_TRUE(mouse_driver_state().light_pen);
    ms_set_sensitivity(4, 12);
    EXPECT_EQ(mouse_driver_state().ratio_x, 4);
    EXPECT_EQ(mouse_driver_state().ratio_y, 12);
    ms_protect_area(1, 2, 3, 4);
    EXPECT_EQ(mouse_driver_state().protect_x2, 3);
    EXPECT_EQ(mouse_driver_state().protect_y2, 4);
    ms_set_doublespeed_threshold(100);
    EXPECT_EQ(mouse_driver_state().doublespeed_threshold, 100);
}

}  // namespace
