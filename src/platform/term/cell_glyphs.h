// What a text cell looks like on a terminal: code page 437 characters as Unicode code
// points (or plain ASCII where the terminal's locale cannot show them), and the 16 text
// colours of the PC in the terminal's colour numbering.
#pragma once

#include <cstdint>

// The Unicode code point of a code page 437 character as the VGA draws it (0 as a blank,
// 1–31 and 127 as their glyphs).
char32_t cp437_code_point(uint8_t c);
// An ASCII stand-in: box drawing as + - | =, shades and blocks as : # _ ~, other
// characters outside printable ASCII as '?'.
char cp437_ascii(uint8_t c);

// PC text colour (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light
// grey, 8–15 their bright forms) to the terminal's colour number (ANSI order: 0 black,
// 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8–15 bright).
int pc_colour_to_terminal(int pc_colour);
