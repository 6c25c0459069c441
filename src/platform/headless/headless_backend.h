// The screen with no window: the same video memory, DAC and mouse driver, a clock that
// only moves when the program waits, and everything a test needs to drive and inspect
// it: keys and mouse events now or at a time on the virtual clock, the window's size
// and scale, the tones the speaker played, and the visible picture as pixels or a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GraphicsBackend;
const GraphicsBackend& headless_backend();

// Tests: the headless screen from here on, in a fresh state (closed, scale 1, no
// scripted events, no tones, a display that can be reached, a fresh mouse driver, the
// virtual clock at 0).
void headless_select();
void headless_reset();

// The "window": mode size times the scale at the next open; a resize letterboxes.
void headless_set_window_scale(int scale);
void headless_resize_window(int width, int height);
bool headless_window_open();
int headless_window_width();
int headless_window_height();
int headless_opens();  // windows opened since the reset

// No display to be had: opening fails with `why`, and the mouse driver is absent.
void headless_set_display(bool available, const std::string& why = "no display");

// Events at once (window coordinates for the mouse).
void headless_mouse_to(double window_x, double window_y);
void headless_mouse_button(int button, bool down);  // 0 left, 1 right, 2 middle
void headless_close_button();                       // the window's close button
void headless_wheel(int steps_up);                  // wheel steps away from the user

// Events at a time on the virtual clock, delivered when the program polls or waits
// then; a program waiting for a key moves the clock on to the next event.
void headless_at(double ms, std::function<void()> event);
void headless_key_at(double ms, uint8_t code);
void headless_extended_key_at(double ms, uint8_t scan_code);
void headless_mouse_at(double ms, double window_x, double window_y);
void headless_button_at(double ms, int button, bool down);
void headless_wheel_at(double ms, int steps_up);
size_t headless_events_pending();

struct HeadlessTone {
    unsigned hertz;
    double start_ms, end_ms;  // end_ms < 0 while the tone sounds
};
const std::vector<HeadlessTone>& headless_tones();

// The visible picture through the DAC, 0xRRGGBB row by row.
std::vector<uint32_t> headless_screenshot();
// The same as a binary PPM file; false when it cannot be written whole.
bool headless_save_ppm(const std::string& path);
