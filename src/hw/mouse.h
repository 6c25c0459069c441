// The mouse driver wrapper: each operation loads the driver's registers from its
// arguments, issues interrupt 33h once and copies the results back. Button states are
// bit masks: bit 0 left, bit 1 right, bit 2 middle.
#pragma once

#include <cstdint>

// The driver's status word from the last reset: −1 when a driver answered, else 0.
extern int16_t mouse_present;

int16_t ms_reset();  // 0 without a driver, else its button count
void ms_show_cursor();
void ms_hide_cursor();
int16_t ms_get_mouse_pos(int16_t* x, int16_t* y);  // returns the button state
// The wheel API of CuteMouse (function 11h): true when the driver has a wheel, whose
// steps ms_get_mouse_pos_wheel then reports.
bool ms_wheel_present();
// ms_get_mouse_pos with the wheel's steps since the last read (negative: away from the
// user); the button state alone is returned.
int16_t ms_get_mouse_pos_wheel(int16_t* x, int16_t* y, int16_t* wheel);
void ms_set_mouse_pos(int16_t x, int16_t y);
int16_t ms_button_press_status(int16_t button, int16_t* count, int16_t* x, int16_t* y);
int16_t ms_button_release_status(int16_t button, int16_t* count, int16_t* x, int16_t* y);
void ms_restrict_horiz(int16_t min, int16_t max);
void ms_restrict_vert(int16_t min, int16_t max);
void ms_define_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ms_set_graphics_cursor(int16_t hot_x, int16_t hot_y, uint16_t mask_segment, uint16_t mask_offset);
void ms_set_text_cursor(int16_t type, uint16_t screen_mask, uint16_t cursor_mask);
void ms_read_motion_counters(int16_t* horizontal, int16_t* vertical);
void ms_set_event_subroutine(uint16_t event_mask, uint16_t segment, uint16_t offset);
void ms_light_pen_on();
void ms_light_pen_off();
void ms_set_sensitivity(int16_t horizontal, int16_t vertical);
void ms_protect_area(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t ms_set_large_graphics_cursor(int16_t a, int16_t b, int16_t c, int16_t d, uint16_t segment,
                                     uint16_t offset);
void ms_set_doublespeed_threshold(int16_t threshold);
