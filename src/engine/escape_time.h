// The escape-time iteration of z → z² + c and its colour mapping: the program's one
// definition of both, used by every renderer. The operation order is part of the
// result (x1, y1 and |z|² each rounded to double); this file must be compiled without
// floating-point contraction, so no multiply–add is ever fused.
#pragma once

#include <cstdint>

// Completed steps before z left the threshold, or `limit` when it never did; then z
// is left where the limit stopped it, so that a later call with a higher limit can go
// on from there (the steps are deterministic: going on gives the very count a fresh
// start would). Each step adds (ar, ai): the Mandelbrot set's own c, or a Julia
// set's constant.
inline int32_t escape_orbit(double& zr, double& zi, double ar, double ai, int32_t limit, double event_horizon) {
    double x0 = zr, y0 = zi;
    for (int32_t n = 0; n < limit; ++n) {
        double x1 = (x0 * x0 - y0 * y0) + ar;
        double y1 = ((2.0 * x0) * y0) + ai;
        double m = x1 * x1 + y1 * y1;
        if (m > event_horizon) return n;
        x0 = x1;
        y0 = y1;
    }
    zr = x0;
    zi = y0;
    return limit;
}

// escape_orbit from z = (zr, zi), z itself left alone. The Mandelbrot set passes the
// pixel's own c for both z and a; a Julia set passes the pixel as z and its constant
// as a.
inline int32_t escape_steps(double zr, double zi, double ar, double ai, int32_t limit,
                            double event_horizon) {
    return escape_orbit(zr, zi, ar, ai, limit, event_horizon);
}

// Colour index of an iteration result: 0 for the set itself and for points that leave
// on the very first step, otherwise n mod last_color with 0 replaced by 1.
inline int16_t escape_colour(int32_t steps, int32_t limit, int16_t last_color) {
    if (steps >= limit || steps == 0) return 0;
    int32_t colour = steps % last_color;
    return static_cast<int16_t>(colour == 0 ? 1 : colour);
}

// Pixel to plane, each coordinate computed on its own from the window (never by adding
// a step), so every row, thread and lane gets the same bits.
inline double pixel_real(double xmin, double xmax, int32_t x, double width) {
    return xmin + (static_cast<double>(x) * (xmax - xmin)) / width;
}
inline double pixel_imag(double ymin, double ymax, int32_t y, double height) {
    return ymax - (static_cast<double>(y) * (ymax - ymin)) / height;
}
