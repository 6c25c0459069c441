// The screen saver's loop after a picture is drawn: the palette cycles without end,
// a computed picture changes to the next palette file of palette_filename whenever the
// palette's time to live has run out (the new colours flow in one entry per pass),
// the mouse pans a picture larger than the screen, and keys run their commands, or
// only feed the password check while the saver is locked.
#pragma once

#include <cstdint>

// 0 to leave the saver (Escape, q, Q), 1 to draw the picture again (left button, space).
int16_t saver_input_loop();

// Closes the palette file being fed in, if any (the feed otherwise outlives the loop).
void saver_close_feed();

// Pictures pan by whole groups of 8 rows.
constexpr int PAN_ROW_GROUP = 8;
