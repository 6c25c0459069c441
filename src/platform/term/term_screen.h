// The terminal backend of the text screen: ncursesw draws the 80 × 25 cells (code page
// 437 as Unicode, the 16 text colours) at the terminal's top-left corner and turns the
// terminal's keys into BIOS key codes. Curses stays inside this folder; nothing here
// needs its headers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_mode.h"

// Standard input and output are both a terminal.
bool term_screen_usable();
// Starts curses, or resumes it after term_screen_end; false, with the reason, when the
// terminal cannot be driven.
bool term_screen_begin(std::string& why);
// Leaves curses: the terminal as it was before, the cursor shown.
void term_screen_end();
// Shows the cells and the cursor (only what changed is sent).
void term_screen_draw(const uint8_t* cells, TextCursor cursor, bool cursor_visible);
// Moves the terminal's pending keys into the keyboard queue; with `wait`, first waits
// until one comes or the terminal is gone.
void term_screen_read_keys(bool wait);
