// How a render's pixels map onto the plane. Column x is xmin + x·(xmax − xmin)/width and
// row y is ymax − y·(ymax − ymin)/height (row 0 at the top edge), each coordinate worked
// out on its own from the window, never by adding a step, in exactly this order of
// operations: every pixel's bits depend on it. Each kind of render has one mapping; they
// differ only in their divisors.
#pragma once

#include <cstdint>

#include "engine/escape_time.h"

struct ProgramState;

struct PlaneMapping {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double width = 1, height = 1;  // the divisors
    double re(int32_t x) const { return pixel_real(xmin, xmax, x, width); }
    double im(int32_t y) const { return pixel_imag(ymin, ymax, y, height); }
};

// A disk render (a picture, the frames of a zoom or animate run), and any width × height
// window of the tests and benchmarks: the divisors are the picture's width and height.
PlaneMapping disk_mapping(double xmin, double xmax, double ymin, double ymax, int width, int height);
PlaneMapping disk_mapping(const ProgramState& s);

// A screen render (explorer, saver) and the viewer's box and zoom over it. The drawing
// is scr_width × scr_height over SCALE_FACTOR: the width divisor is the drawing's width
// in whole pixels, the height divisor the quotient taken without truncation (in float,
// as the screen renderer has always taken it). SCALE_FACTOR stays 1, so both are the
// screen's size exactly; the rule only matters if that ever changes.
PlaneMapping screen_mapping(const ProgramState& s);

// The drawing's size in whole pixels: the columns and rows a screen render computes.
int screen_drawing_width(const ProgramState& s);
int screen_drawing_height(const ProgramState& s);
