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

// What draws the open window: "window surface" (the picture straight into the window's
// image, which the X server takes from shared memory), "window surface on OpenGL" (that
// image an OpenGL texture, as SDL makes it unless told not to), or an SDL renderer's
// name; empty while closed.
const char* sdl_window_drawer();

// Where the window is on the desktop and how large its inside is; false when closed.
bool sdl_window_geometry(int& x, int& y, int& width, int& height);
