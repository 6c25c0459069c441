// The picture on the graphics screen, drawn in passes of rising iteration limits: each
// pass computes only the pixels still at colour 0, and every pass is written to
// "render.log".
#pragma once

#include <cstdint>

constexpr const char* RENDER_LOG = "render.log";

void render_scene();

// The limit of the first pass of the next screen render (0: not set yet). It lives for
// the whole process, across zooms, modes and parameter files.
extern int16_t pass_start_limit;

// Rows 0–27 of the explorer's screen are its status lines: never computed there.
constexpr int STATUS_ROWS = 28;
