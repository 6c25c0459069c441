// The SDL2 window: one window for the span of a graphics mode, the mode's size times
// the largest integer scale that fits the desktop, square pixels, resizable with
// letterboxing, Alt+Enter for full screen (never passed on). Keys become BIOS codes,
// the pointer the mouse driver's, and the speaker a square wave on the audio device.
// This header names no SDL type, so that tests can include it.
#pragma once

struct GraphicsBackend;
const GraphicsBackend& sdl_backend();

// Closes SDL down (at the end of the program; tests before their display goes).
void sdl_shutdown();

// Where the window is on the desktop and how large its inside is; false when closed.
bool sdl_window_geometry(int& x, int& y, int& width, int& height);
