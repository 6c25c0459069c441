// The screen side of a render's start-up and shut-down: the mouse check, the graphics
// mode of either family with the font and the palette, and the way back to text mode.
#pragma once

// Start-up of a screen or saver render (and the mouse check of any render that shows
// a picture). True when the screen is set up and the rest of init_system is skipped.
bool init_screen_system();

// Shut-down of a screen or saver render: back to text mode. True when it was one.
bool shutdown_screen_system();

// The size a screen render gets when none was declared and the default is in force.
constexpr int UNDECLARED_SCREEN_HEIGHT = 360;
constexpr int UNDECLARED_SCREEN_MODE = 9;
constexpr int LOWEST_VESA_VERSION = 0x102;
constexpr int VESA_FALLBACK_MODE = 0x101;
