// Keys as the menus read them from the BIOS: one byte, and for a key without a
// character a 0 followed at once by its scan code.
#pragma once

#include <cstdint>

// Scan codes the menus and dialogs act on.
constexpr uint8_t SCAN_F3 = 0x3D;
constexpr uint8_t SCAN_ALT_F = 0x21;
constexpr uint8_t SCAN_ALT_R = 0x13;
constexpr uint8_t SCAN_ALT_O = 0x18;
constexpr uint8_t SCAN_ALT_X = 0x2D;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_END = 0x4F;

constexpr int KEY_ENTER_CODE = 13;
constexpr int KEY_ESC_CODE = 27;
constexpr int KEY_BACKSPACE_CODE = 8;

struct UiKey {
    bool ended = false;     // no key can come any more (standard input at its end)
    bool extended = false;  // a key without a character; `scan` holds its code
    uint8_t code = 0;       // the character (0 for an extended key)
    uint8_t scan = 0;
};

// Waits for the next key. A 0 whose next byte is already there is an extended key; any
// other byte is a key of its own, even when more keys are queued behind it.
UiKey ui_read_key();
// One byte only, for the windows that close on a byte (Left's second byte is "K").
// -1 at the end of input.
int ui_read_byte();
