// The resident mouse driver behind interrupt 33h, and the DOS call that finds it.
// Positions are in the driver's virtual screen: twice the pixel column, and on screens
// of more than 200 rows half the pixel row, so that the program's own conversion (halve
// x; double y on those screens) lands on the pixel under the pointer. A button that went
// down since the last position read is reported as held at that read, even if it was
// already released: a quick click is never lost between two polls.
#pragma once

#include <cstdint>

struct MouseRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
};

// Interrupt 33h: the function in AX, results in the registers as the driver leaves them.
void int33h(MouseRegisters& regs);

// DOS function 35h (get interrupt vector): 0:0 for vector 33h when no driver is there.
void dos_get_interrupt_vector(uint8_t vector, uint16_t& segment, uint16_t& offset);

// Whether a driver is installed: by default when the graphics backend can reach a
// display; tests may force it either way.
enum class MousePresence { FromDisplay, Installed, Absent };
void mouse_driver_set_presence(MousePresence presence);
// What the driver answers to a reset: its status word and its button count.
void mouse_driver_set_reset_answer(uint16_t status, uint16_t buttons);
// Back to a freshly loaded driver (tests).
void mouse_driver_unload();

// Events from the backends, in mode pixels (fractions kept).
void mouse_driver_pointer(double mode_x, double mode_y);
void mouse_driver_motion(double mode_dx, double mode_dy);
void mouse_driver_button(int button, bool down);  // 0 left, 1 right, 2 middle
// Wheel steps away from the user (negative: towards). A program that asked for the
// wheel (function 11h, CuteMouse's wheel API) reads them with the position, in BH.
void mouse_driver_wheel(int steps_up);
// How many of those events have come so far: a change says the mouse did something,
// without reading (and so clearing) what the program's own calls report.
uint64_t mouse_driver_events();

// The graphics mode changed: the virtual screen and the limits follow it, as a driver
// that watches the BIOS mode sets does.
void mouse_driver_mode_changed();

// What the driver holds, for tests of the operations the program never calls.
struct MouseDriverState {
    int x = 0, y = 0;  // virtual-screen position
    int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
    int cursor_level = -1;  // shown at 0 and above
    int ratio_x = 8, ratio_y = 16;  // mickeys per 8 virtual pixels
    int doublespeed_threshold = 64;
    bool light_pen = true;
    uint16_t hot_x = 0, hot_y = 0, mask_segment = 0, mask_offset = 0;
    uint16_t text_cursor_type = 0, screen_mask = 0, cursor_mask = 0;
    uint16_t event_mask = 0, event_segment = 0, event_offset = 0;
    int protect_x1 = 0, protect_y1 = 0, protect_x2 = -1, protect_y2 = -1;
    uint16_t large_cursor_bx = 0, large_cursor_cx = 0;
};
const MouseDriverState& mouse_driver_state();
