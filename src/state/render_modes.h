// The five kinds of render a parameter file or the menus can ask for (the state's
// render_mode), and the two families they fall into: the screen (explorer, saver),
// which opens a graphics mode, and the disk (one picture, a zoom or an animate run),
// which writes PCX files.
#pragma once

#include <cstdint>

constexpr int16_t RENDER_MODE_SCREEN = 0;   // the explorer
constexpr int16_t RENDER_MODE_DISK = 1;     // one PCX picture
constexpr int16_t RENDER_MODE_ZOOM = 2;     // a run of frames stepping the window
constexpr int16_t RENDER_MODE_ANIMATE = 3;  // a run of Julia frames stepping the constant
constexpr int16_t RENDER_MODE_SAVER = 4;    // the screen saver

constexpr bool is_screen_render(int16_t mode) { return mode == RENDER_MODE_SCREEN || mode == RENDER_MODE_SAVER; }
constexpr bool is_run_render(int16_t mode) { return mode == RENDER_MODE_ZOOM || mode == RENDER_MODE_ANIMATE; }
constexpr bool is_disk_render(int16_t mode) { return mode == RENDER_MODE_DISK || is_run_render(mode); }

// Rows 0-27 of the explorer's screen are its status lines: the renderer never computes
// them and the viewer writes its text there.
constexpr int STATUS_ROWS = 28;
