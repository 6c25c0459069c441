// Key presses as the PC BIOS coded them: one byte for a key with a character, and 0
// followed by the scan code for the others (arrows, Home, End, PgUp, PgDn, Ins, Del,
// F1–F12, Alt with a letter or a digit). The window backend names its keys with PcKey
// and gets the codes here; printable characters come as their text instead.
#pragma once

#include <cstdint>

enum class PcKey : uint8_t {
    None, Escape, Enter, Backspace, Tab,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Letter,  // 'a'–'z' in `letter`: only with Ctrl or Alt (alone it is text)
    Digit,   // '0'–'9' in `letter`: only with Alt
};

struct PcKeyPress {
    PcKey key = PcKey::None;
    char letter = 0;
    bool shift = false, ctrl = false, alt = false;
};

// The BIOS codes of one press into `codes`; returns how many there are (0 to 2).
int pc_key_codes(const PcKeyPress& press, uint8_t codes[2]);

// Scan code of a letter key ('a'–'z', either case), 0 for anything else.
uint8_t pc_letter_scan_code(char letter);

// Code page 437 byte of a Unicode character typed as text; 0 when it has none.
uint8_t pc_char_from_unicode(uint32_t code_point);
