// PCX pictures on the graphics screen in place of a computed picture: each call shows
// the next file matching pic_wildcard (starting over after the last), takes its palette
// from the file's end unless a palette file is in use, and on VESA screens widens the
// scan line of video memory for pictures wider than the screen so they can be panned.
#pragma once

// Shows pic_file and moves pic_file on to the next match. A file that cannot be opened
// or is too short to hold a palette leaves the screen blank; data that ends early
// (a frame stopped by a key, a cut-off file) stops at the palette or at the end. A
// picture that is not one plane of 8 bits is passed over with a line on standard error
// and the next match shown instead, at most once round the pattern.
void load_pcx();

// The palette marker and the 768 palette bytes at the end of every 256-colour PCX file.
constexpr long PCX_TRAILER_BYTES = 769;
constexpr long PCX_PALETTE_BYTES = 768;
