// The colour text screen of the PC: 80 × 25 cells of a code page 437 character and an
// attribute byte, reached through vid_ptr as the program reached segment 0xB800, with
// the video BIOS calls that set text mode 3 and place the cursor. The cells are shown by
// the terminal backend (ncursesw) while the menu interface runs in a terminal; with no
// terminal they live in memory only and keys come from standard input byte by byte.
#pragma once

#include <cstdint>

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
// A row below the screen: a window whose shadow reaches row 25 saves and restores it
// like any other, but it is never shown.
constexpr int TEXT_MARGIN_ROWS = 1;
constexpr int TEXT_CELL_COUNT = TEXT_COLUMNS * (TEXT_ROWS + TEXT_MARGIN_ROWS);
constexpr int TEXT_SCREEN_BYTES = 2 * TEXT_COLUMNS * TEXT_ROWS;  // 4000, the visible page
constexpr int TEXT_CELL_BYTES = 2 * TEXT_CELL_COUNT;              // with the margin

// The first cell: character, then attribute, row after row.
extern uint8_t* const vid_ptr;

// Video BIOS, int 10h with AX = 0003h: text mode 3, 80 × 25 in colour. Every cell
// becomes a blank in light grey on black and the cursor goes home; while the menus show
// on the terminal, this is also where the terminal is taken back for the cells.
void video_bios_set_text_mode();

// Video BIOS, int 10h function 02h: the cursor of a display page. Only page 0 is shown;
// a cursor outside the 80 × 25 screen is hidden.
void video_bios_set_cursor(uint8_t page, uint8_t row, uint8_t column);
struct TextCursor {
    int column = 0;
    int row = 0;
};
TextCursor text_cursor();
bool text_cursor_visible();

// The menus show on the terminal from now on, when standard input and output are a
// terminal (the next mode 3 opens it). Started without a terminal, nothing is shown.
void text_screen_attach();
// The terminal goes back to plain use (a render, a shell, console messages take it);
// the next mode 3 takes it again.
void text_screen_release();
// Draws the cells now; the backend also does so whenever the keyboard is polled.
void text_screen_present();

// Tests: never open a terminal, whatever standard input and output are.
void text_screen_use_headless(bool on);
