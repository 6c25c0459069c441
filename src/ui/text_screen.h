// The lowest layer of the menu interface: text mode, the cursor, formatted text and
// filled rectangles written straight into the cell memory, one cell per character.
#pragma once

#include <cstdint>

// Attributes: background in the high four bits, foreground in the low four.
constexpr uint8_t ATTR_TEXT = 0x70;             // black on light grey
constexpr uint8_t ATTR_HOTKEY = 0x74;           // red on light grey
constexpr uint8_t ATTR_SHADE = 0x79;            // light blue on light grey
constexpr uint8_t ATTR_HEAP_MESSAGE = 0x7A;     // light green on light grey
constexpr uint8_t ATTR_EMPHASIS = 0x7E;         // yellow on light grey
constexpr uint8_t ATTR_FRAME = 0x7F;            // bright white on light grey
constexpr uint8_t ATTR_BUTTON = 0x20;           // black on green
constexpr uint8_t ATTR_BUTTON_FOCUSED = 0x2F;   // bright white on green
constexpr uint8_t ATTR_FIELD = 0x1B;            // light cyan on blue
constexpr uint8_t ATTR_SHADOW = 0x07;           // light grey on black

// A title or a selected item: its foreground on green.
constexpr uint8_t highlighted(uint8_t attribute) { return static_cast<uint8_t>((attribute & 0x0F) | 0x20); }

// The cursor's parking place, one row below the screen, where it cannot be seen.
constexpr int16_t CURSOR_PARK_X = 0;
constexpr int16_t CURSOR_PARK_Y = 25;

// 80 × 25 colour text through the video BIOS: the screen cleared, the cursor home.
void text_mode();
// The hardware cursor of page 0 at column x, row y.
void locate(int16_t x, int16_t y);
// printf into a 100-byte buffer, then the characters from cell (x, y) on in `attr`,
// running on into the next row past column 79. Nothing at all when y is beyond row 24.
void d_printf(int16_t x, int16_t y, uint8_t attr, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Columns x1…x2 of rows y1…y2, both ends included, set to `ch` in `attr`.
void fill_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t ch, uint8_t attr);

// One cell, for the widgets that change only a character or only an attribute, and for
// tests. Cells outside the cell memory read as 0 and ignore writes.
uint8_t cell_char(int16_t x, int16_t y);
uint8_t cell_attr(int16_t x, int16_t y);
void set_cell_char(int16_t x, int16_t y, uint8_t ch);
void set_cell_attr(int16_t x, int16_t y, uint8_t attr);
