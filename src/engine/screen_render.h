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

// The best-pass rule after pass `pass` at `limit`: a first pass above one half halves
// the next start and blocks every later best; otherwise a ratio above the best so far
// becomes the best and the next start. True when the pass is to be marked best.
bool note_pass_result(int pass, int32_t limit, float ratio, float& best);
