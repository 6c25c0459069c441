// The text desktop and its key loop: the menu bar, the shaded background and the status
// line, the Alt keys that open the menus, the arrows that move in them, and the entry to
// the whole interface.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_mode.h"

// The desktop as the screen shows it, 80 × 25 cells of character and attribute.
extern const std::array<uint8_t, TEXT_SCREEN_BYTES> IMAGEDATA;

// Runs the menu interface until the user quits; always 1.
int16_t main_interface();
// Slot descriptors, text mode, the desktop image, the cursor parked; the File menu current.
void initialize_desktop();
void ui_input_loop();
