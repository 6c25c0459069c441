// The viewer's square selection box in the plane: the window under it, and the zoom
// that makes it the picture's window.
#pragma once

// The box window (mfraxmin … mfraydif) of the box at (mx, my), box_width across and
// box_height down (the same, but for a box of the screen's shape).
void calc_mouse_coords();

// Makes the box window the new window, sets iterations to 256 and recomputes the
// magnification.
void zoom();

// The window zoomed by `factor` (above 1: in) about pixel (x, y) of the picture, whose
// point stays under it; the limit stays. A deep view follows in high precision.
void zoom_about(double x, double y, double factor);
// One wheel step of the explorer.
constexpr double WHEEL_ZOOM = 2.0;

// The limit every zoomed render starts again with.
constexpr int ZOOM_ITERATIONS = 256;
