/*
 * Checks how key presses and typed characters become the codes a DOS program reads from the BIOS.
 * The functions depend only on their arguments, so no screen or fixture is needed. pc_key_codes
 * answers with the number of codes: one for a plain character, two for an extended key (0, then
 * its scan code), and none for a press that gives nothing by itself. Ordinary typing takes the
 * other path, through pc_char_from_unicode.
 */
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    PcKeyPress press;
    int count;
    uint8_t first, second;
};

// The letter also carries the character of a Digit key.
PcKeyPress key(PcKey k, bool shift = false, bool ctrl = false, bool alt = false, char letter = 0) {
    PcKeyPress p;
    p.key = k;
    p.shift = shift;
    p.ctrl = ctrl;
    p.alt = alt;
    p.letter = letter;
    return p;
}

TEST(PcKeys, BiosCodesOfTheKeys) {
    // Shift, Ctrl and Alt move F1 from 0x3B to 0x54, 0x5E and 0x68. Ctrl with a letter gives its
    // place in the alphabet, 1 to 26, and Alt gives its scan code in either case. Alt with 0 comes
    // after Alt with 9, as on the keyboard: 0x78 + 9 = 0x81.
    const KeyCase cases[] = {
        {key(PcKey::Escape), 1, 27, 0},
        {key(PcKey::Enter), 1, 13, 0},
        {key(PcKey::Backspace), 1, 8, 0},
        {key(PcKey::Tab), 1, 9, 0},
        {key(PcKey::Tab, true), 2, 0, 0x0F},
        {key(PcKey::Up), 2, 0, 0x48},
        {key(PcKey::Down), 2, 0, 0x50},
        {key(PcKey::Left), 2, 0, 0x4B},
        {key(PcKey::Right), 2, 0, 0x4D},
        {key(PcKey::Home), 2, 0, 0x47},
        {key(PcKey::End), 2, 0, 0x4F},
        {key(PcKey::PageUp), 2, 0, 0x49},
        {key(PcKey::PageDown), 2, 0, 0x51},
        {key(PcKey::Insert), 2, 0, 0x52},
        {key(PcKey::Delete), 2, 0, 0x53},
        {key(PcKey::F1), 2, 0, 0x3B},
        {key(PcKey::F3), 2, 0, 0x3D},
        {key(PcKey::F10), 2, 0, 0x44},
        {key(PcKey::F11), 2, 0, 0x85},
        {key(PcKey::F12), 2, 0, 0x86},
        {key(PcKey::F1, true), 2, 0, 0x54},
        {key(PcKey::F1, false, true), 2, 0, 0x5E},
        {key(PcKey::F1, false, false, true), 2, 0, 0x68},
        {key(PcKey::Left, false, true), 2, 0, 0x73},
        {key(PcKey::Letter, false, true, false, 'a'), 1, 1, 0},
        {key(PcKey::Letter, false, true, false, 'z'), 1, 26, 0},
        {key(PcKey::Letter, false, false, true, 'x'), 2, 0, 0x2D},
        {key(PcKey::Letter, false, false, true, 'Q'), 2, 0, 0x10},
        {key(PcKey::Letter, false, false, true, 'm'), 2, 0, 0x32},
        {key(PcKey::Letter, false, false, false, 'a'), 0, 0, 0},  // alone it is text
        {key(PcKey::Digit, false, false, true, '1'), 2, 0, 0x78},
        {key(PcKey::Digit, false, false, true, '0'), 2, 0, 0x81},
        {key(PcKey::None), 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        // No case expects 0xEE, so a code that is counted but never written fails the comparison.
        uint8_t codes[2] = {0xEE, 0xEE};
        int count = pc_key_codes(c.press, codes);
        ASSERT_EQ(count, c.count) << int(c.press.key) << " " << c.press.letter;
        if (count >= 1) {
            EXPECT_EQ(codes[0], c.first) << int(c.press.key);
        }
        if (count == 2) {
            EXPECT_EQ(codes[1], c.second) << int(c.press.key);
        }
    }
}

TEST(PcKeys, EveryLetterHasItsScanCode) {
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Scan codes follow the keyboard, not the alphabet, and jump between rows: 'p' is 0x19 but 'a'
    // is 0x1E. So 'm', the seventh of its row, is 0x2C + 6 = 0x32.
    const uint8_t starts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int n = 0; rows[r][n]; ++n) EXPECT_EQ(pc_letter_scan_code(rows[r][n]), starts[r] + n) << rows[r][n];
    EXPECT_EQ(pc_letter_scan_code('1'), 0);
}

// Printable ASCII stays as it is, accented letters move to their code page place, and 0 means no
// character. Tab gives 0 here because pc_key_codes reports it as a key.
TEST(PcKeys, TypedCharactersInCodePage437) {
    EXPECT_EQ(pc_char_from_unicode('a'), 'a');
    EXPECT_EQ(pc_char_from_unicode(' '), ' ');
    EXPECT_EQ(pc_char_from_unicode(0xE9), 0x82);   // é
    EXPECT_EQ(pc_char_from_unicode(0xFC), 0x81);   // ü
    EXPECT_EQ(pc_char_from_unicode(0x20AC), 0);    // € has no place
    EXPECT_EQ(pc_char_from_unicode(9), 0);
}

}  // namespace
