// How a text cell looks on a terminal: the code page 437 glyphs, the ASCII stand-ins of
// a terminal whose locale is not UTF-8, and the colour numbers.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

#if KELMORA_HAVE_TERM
#include "platform/term/cell_glyphs.h"

namespace {

// Encodes in one to three bytes, which is enough for code points below 0x10000: U+2588 becomes E2
// 96 88.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Compares two separate conversions of the same character set, so a change to one of them alone is
// caught. Code 127 is left out here and checked in the next test.
TEST(CellGlyphs, TheUpperHalfAgreesWithTheConsole) {
    for (int c = 32; c < 256; ++c) {
        if (c == 127) continue;
        EXPECT_EQ(utf8(cp437_code_point(static_cast<uint8_t>(c))), cp437_to_utf8(static_cast<unsigned char>(c))) << c;
    }
}

TEST(CellGlyphs, TheControlRangeShowsTheVgaGlyphs) {
    EXPECT_EQ(cp437_code_point(0), U' ');
    EXPECT_EQ(cp437_code_point(1), U'☺');
    EXPECT_EQ(cp437_code_point(7), U'•');
    // 0x1B must come out as an arrow, since a raw escape byte would start a terminal control
    // sequence.
    EXPECT_EQ(cp437_code_point(0x1B), U'←');
    EXPECT_EQ(cp437_code_point(127), U'⌂');
}

TEST(CellGlyphs, PlainAsciiStandIns) {
    struct Case {
        uint8_t c;
        char ascii;
    };
    const Case cases[] = {
        {0xDA, '+'}, {0xBF, '+'}, {0xC0, '+'}, {0xD9, '+'}, {0xC3, '+'}, {0xB4, '+'}, {0xC4, '-'}, {0xB3, '|'},
        {0xC9, '+'}, {0xBB, '+'}, {0xC8, '+'}, {0xBC, '+'}, {0xCD, '='}, {0xBA, '|'}, {0xB0, ':'}, {0xB1, '#'},
        {0xDB, '#'}, {0xDC, '_'}, {0xDF, '~'}, {0xF0, '='}, {'A', 'A'},  {' ', ' '},  {0, ' '},    {0x82, '?'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_ascii(c.c), c.ascii) << static_cast<int>(c.c);
    // Every one of the 256 codes must give a printable character, so that no cell can send a
    // control byte to the terminal.
    for (int c = 0; c < 256; ++c) {
        char shown = cp437_ascii(static_cast<uint8_t>(c));
        EXPECT_TRUE(shown >= 32 && shown < 127) << c;
    }
}

TEST(CellGlyphs, PcColoursInTerminalNumbers) {
    // PC colours keep blue in bit 0 and red in bit 2, and terminals the other way round. Swapping
    // the two turns 1 into 4 and 6 into 3, while bit 3, the bright half, stays: 9 becomes 12.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(pc_colour_to_terminal(c), expected[c]) << c;
}

}  // namespace
#endif
