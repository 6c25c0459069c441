// The viewer's square selection box in the plane: the window under it, and the zoom
// that makes it the picture's window.
#pragma once

// The box window (mfraxmin … mfraydif) of the box at (mx, my), box_width on each side.
void calc_mouse_coords();

// Makes the box window the new window, sets iterations to 256 and recomputes the
// magnification.
void zoom();

// The limit every zoomed render starts again with.
constexpr int ZOOM_ITERATIONS = 256;
