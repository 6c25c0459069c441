// One picture of the window, row by row at the full limit, each row handed to the PCX
// encoder as soon as it is done, with a progress bar and time estimate on the console.
#pragma once

void render_scene_disk();

// The colour indices of row y of the current window into `row` (scr_width bytes):
// the Mandelbrot set, or for an animate run the Julia set of (cx, cy).
void compute_disk_row(int y, unsigned char* row);
