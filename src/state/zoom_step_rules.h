// How a zoom run steps its window from frame to frame (`zoom steps:` of a parameter
// file, the state's zoom_steps).
#pragma once

#include <cstdint>

constexpr int16_t ZOOM_STEPS_LINEAR = 0;     // the edges move in equal steps (the default)
constexpr int16_t ZOOM_STEPS_GEOMETRIC = 1;  // the window shrinks by one factor per frame
