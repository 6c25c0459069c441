#include "hw/mouse.h"

#include "platform/mouse_driver.h"

int16_t mouse_present = 0;

namespace {

MouseRegisters call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    MouseRegisters regs;
    regs.ax = function;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    int33h(regs);
    return regs;
}

uint16_t word(int16_t value) { return static_cast<uint16_t>(value); }

}  // namespace

int16_t ms_reset() {
    uint16_t segment, offset;
    dos_get_interrupt_vector(0x33, segment, offset);
    if (segment == 0 && offset == 0) {
        // Never issue the interrupt through a null vector.
        mouse_present = 0;
        return 0;
    }
    MouseRegisters regs = call(0);
    mouse_present = static_cast<int16_t>(regs.ax);
    return regs.ax == 0 ? 0 : static_cast<int16_t>(regs.bx);
}

void ms_show_cursor() { call(1); }
void ms_hide_cursor() { call(2); }

int16_t ms_get_mouse_pos(int16_t* x, int16_t* y) {
    MouseRegisters regs = call(3);
    *x = static_cast<int16_t>(regs.cx);
    *y = static_cast<int16_t>(regs.dx);
    return static_cast<int16_t>(regs.bx);
}

bool ms_wheel_present() {
    MouseRegisters regs = call(0x11);
    return regs.ax == 0x574D && (regs.cx & 1) != 0;
}

int16_t ms_get_mouse_pos_wheel(int16_t* x, int16_t* y, int16_t* wheel) {
    MouseRegisters regs = call(3);
    *x = static_cast<int16_t>(regs.cx);
    *y = static_cast<int16_t>(regs.dx);
    *wheel = static_cast<int8_t>(regs.bx >> 8);
    return static_cast<int16_t>(regs.bx & 0xFF);
}

void ms_set_mouse_pos(int16_t x, int16_t y) { call(4, 0, word(x), word(y)); }

int16_t ms_button_press_status(int16_t button, int16_t* count, int16_t* x, int16_t* y) {
    MouseRegisters regs = call(5, word(button));
    *count = static_cast<int16_t>(regs.bx);
    *x = static_cast<int16_t>(regs.cx);
    *y = static_cast<int16_t>(regs.dx);
    return static_cast<int16_t>(regs.ax);
}

int16_t ms_button_release_status(int16_t button, int16_t* count, int16_t* x, int16_t* y) {
    MouseRegisters regs = call(6, word(button));
    *count = static_cast<int16_t>(regs.bx);
    *x = static_cast<int16_t>(regs.cx);
    *y = static_cast<int16_t>(regs.dx);
    return static_cast<int16_t>(regs.ax);
}

void ms_restrict_horiz(int16_t min, int16_t max) { call(7, 0, word(min), word(max)); }
void ms_restrict_vert(int16_t min, int16_t max) { call(8, 0, word(min), word(max)); }

void ms_define_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ms_restrict_horiz(x1, x2);
    ms_restrict_vert(y1, y2);
}

void ms_set_graphics_cursor(int16_t hot_x, int16_t hot_y, uint16_t mask_segment, uint16_t mask_offset) {
    MouseRegisters regs;
    regs.ax = 9;
    regs.bx = word(hot_x);
    regs.cx = word(hot_y);
    regs.es = mask_segment;
    regs.dx = mask_offset;
    int33h(regs);
}

void ms_set_text_cursor(int16_t type, uint16_t screen_mask, uint16_t cursor_mask) {
    call(10, word(type), screen_mask, cursor_mask);
}

void ms_read_motion_counters(int16_t* horizontal, int16_t* vertical) {
    MouseRegisters regs = call(11);
    *horizontal = static_cast<int16_t>(regs.cx);
    *vertical = static_cast<int16_t>(regs.dx);
}

void ms_set_event_subroutine(uint16_t event_mask, uint16_t segment, uint16_t offset) {
    MouseRegisters regs;
    regs.ax = 12;
    regs.cx = event_mask;
    regs.es = segment;
    regs.dx = offset;
    int33h(regs);
}

void ms_light_pen_on() { call(13); }
void ms_light_pen_off() { call(14); }
void ms_set_sensitivity(int16_t horizontal, int16_t vertical) { call(15, 0, word(horizontal), word(vertical)); }

void ms_protect_area(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    MouseRegisters regs;
    regs.ax = 16;
    regs.cx = word(x1);
    regs.dx = word(y1);
    regs.si = word(x2);
    regs.di = word(y2);
    int33h(regs);
}

int16_t ms_set_large_graphics_cursor(int16_t a, int16_t b, int16_t c, int16_t d, uint16_t segment,
                                     uint16_t offset) {
    MouseRegisters regs;
    regs.ax = 18;
    // Only the low bytes of a and b go in, as the high bytes of BX and CX.
    regs.bx = static_cast<uint16_t>(((word(a) & 0xFF) << 8) + word(c));
    regs.cx = static_cast<uint16_t>(((word(b) & 0xFF) << 8) + word(d));
    regs.es = segment;
    regs.dx = offset;
    int33h(regs);
    return 0;
}

void ms_set_doublespeed_threshold(int16_t threshold) { call(19, 0, 0, word(threshold)); }
