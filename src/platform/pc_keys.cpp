/*
 * Turns key presses into BIOS key codes, and typed Unicode characters into code page 437 bytes.
 * pc_key_codes settles the keys that have rules of their own in a switch and looks the others up
 * in a table of scan codes. Where a key tells modifiers apart, Alt wins over Ctrl and Ctrl over
 * Shift. A result of 0 means that the press or character has no code here.
 */
#include "platform/pc_keys.h"

#include <cstring>

#include "platform/console.h"

namespace {

struct ExtendedKey {
    PcKey key;
    uint8_t plain, shift, ctrl, alt;  // scan codes of the BIOS's enhanced keyboard
};

// Searched by key, so the order of rows is free; a key with neither a row nor a case in
// pc_key_codes gives no code. F1 is 3Bh alone, 54h with Shift, 5Eh with Ctrl and 68h with Alt.
constexpr ExtendedKey EXTENDED_KEYS[] = {
    {PcKey::Up, 0x48, 0x48, 0x8D, 0x98},       {PcKey::Down, 0x50, 0x50, 0x91, 0xA0},
    {PcKey::Left, 0x4B, 0x4B, 0x73, 0x9B},     {PcKey::Right, 0x4D, 0x4D, 0x74, 0x9D},
    {PcKey::Home, 0x47, 0x47, 0x77, 0x97},     {PcKey::End, 0x4F, 0x4F, 0x75, 0x9F},
    {PcKey::PageUp, 0x49, 0x49, 0x84, 0x99},   {PcKey::PageDown, 0x51, 0x51, 0x76, 0xA1},
    {PcKey::Insert, 0x52, 0x52, 0x92, 0xA2},   {PcKey::Delete, 0x53, 0x53, 0x93, 0xA3},
    {PcKey::F1, 0x3B, 0x54, 0x5E, 0x68},       {PcKey::F2, 0x3C, 0x55, 0x5F, 0x69},
    {PcKey::F3, 0x3D, 0x56, 0x60, 0x6A},       {PcKey::F4, 0x3E, 0x57, 0x61, 0x6B},
    {PcKey::F5, 0x3F, 0x58, 0x62, 0x6C},       {PcKey::F6, 0x40, 0x59, 0x63, 0x6D},
    {PcKey::F7, 0x41, 0x5A, 0x64, 0x6E},       {PcKey::F8, 0x42, 0x5B, 0x65, 0x6F},
    {PcKey::F9, 0x43, 0x5C, 0x66, 0x70},       {PcKey::F10, 0x44, 0x5D, 0x67, 0x71},
    {PcKey::F11, 0x85, 0x87, 0x89, 0x8B},      {PcKey::F12, 0x86, 0x88, 0x8A, 0x8C},
};
static_assert(sizeof EXTENDED_KEYS / sizeof EXTENDED_KEYS[0] == 22,
              "ten movement keys and twelve function keys");

// Letter keys in alphabetical order → their scan codes.
constexpr uint8_t LETTER_SCAN_CODES[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Returns the number of bytes written, so that pc_key_codes can pass it straight on.
int extended(uint8_t scan_code, uint8_t codes[2]) {
    codes[0] = 0;
    codes[1] = scan_code;
    return 2;
}

// Leaves codes[1] untouched: only the returned count tells how much is valid.
int one(uint8_t code, uint8_t codes[2]) {
    codes[0] = code;
    return 1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

uint8_t pc_letter_scan_code(char letter) {
    char c = lower(letter);
    return (c >= 'a' && c <= 'z') ? LETTER_SCAN_CODES[c - 'a'] : 0;
}

int pc_key_codes(const PcKeyPress& press, uint8_t codes[2]) {
    switch (press.key) {
        case PcKey::None: return 0;
        case PcKey::Escape: return press.alt ? extended(0x01, codes) : one(27, codes);
        case PcKey::Enter:
            if (press.alt) return extended(0x1C, codes);
            return one(press.ctrl ? 10 : 13, codes);
        case PcKey::Backspace:
            if (press.alt) return extended(0x0E, codes);
            return one(press.ctrl ? 127 : 8, codes);
        case PcKey::Tab:
            if (press.alt) return extended(0xA5, codes);
            if (press.ctrl) return extended(0x94, codes);
            return press.shift ? extended(0x0F, codes) : one(9, codes);
        case PcKey::Letter: {
            uint8_t scan = pc_letter_scan_code(press.letter);
            // Stops anything but a letter before the Ctrl arithmetic below, which holds for a to z
            // only.
            if (!scan) return 0;
            if (press.alt) return extended(scan, codes);
            // Ctrl with a letter is its place in the alphabet, in either case: C gives 3.
            if (press.ctrl) return one(static_cast<uint8_t>(lower(press.letter) - 'a' + 1), codes);
            return 0;
        }
        case PcKey::Digit:
            if (!press.alt || press.letter < '0' || press.letter > '9') return 0;
            // Alt+1 … Alt+9, Alt+0 follow one another from 78h.
            return extended(static_cast<uint8_t>(press.letter == '0' ? 0x81 : 0x78 + (press.letter - '1')), codes);
        default: break;
    }
    for (const ExtendedKey& k : EXTENDED_KEYS) {
        if (k.key != press.key) continue;
        uint8_t scan = press.alt ? k.alt : press.ctrl ? k.ctrl : press.shift ? k.shift : k.plain;
        return extended(scan, codes);
    }
    return 0;
}

// Printable ASCII passes unchanged; control characters and 127 give 0. The others are encoded as
// UTF-8 and compared with the upper half of the code page: é (U+00E9) becomes C3 A9 and is found
// at 82h.
uint8_t pc_char_from_unicode(uint32_t code_point) {
    if (code_point >= 32 && code_point < 127) return static_cast<uint8_t>(code_point);
    if (code_point < 128) return 0;
    // Three bytes at most are filled, so the zeros left behind end the string for strcmp.
    char utf8[5] = {};
    if (code_point < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (code_point >> 6));
        utf8[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        // The block character U+2588 becomes E2 96 88.
        utf8[0] = static_cast<char>(0xE0 | (code_point >> 12));
        utf8[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        return 0;
    }
    for (int c = 128; c < 256; ++c)
        if (std::strcmp(cp437_to_utf8(static_cast<unsigned char>(c)), utf8) == 0) return static_cast<uint8_t>(c);
    return 0;
}
