// The graphics font of the Mode X screen, "frac2.fnt": 4100 bytes in the font-file
// layout, kept whole in the state's newfnt block for the span of a render.
#pragma once

constexpr const char* GRAPHICS_FONT_FILE = "frac2.fnt";
constexpr int GRAPHICS_FONT_BYTES = 4100;

// Loads the font from the current directory, else from Kelmora's data folders, and
// makes it the kit's font. A font that is missing, short or cannot be held leaves
// newfnt none and the screen without text; the render goes on.
void load_font();
