// The waits between two palette steps of the explorer and the saver: `cycle_speed`
// frames (retraces or 10 ms sleeps), taken one at a time and broken off as soon as a
// key, the mouse or Ctrl-C wants attention, so that even a slow cycling (a speed of
// thousands of frames) answers within a frame. The frames already waited count for the
// next call: the cycling keeps its pace whatever the input.
#pragma once

#include <cstdint>

// Before the first wait of a loop: nothing waited yet.
void cycle_pacing_reset();

// Waits what is left of `speed` frames. True when they have all passed (time for the
// palette step; the next call starts afresh), false when input came first.
bool cycle_wait(int16_t speed);

// The waits of a pass that leaves the loop: one frame at most, so that leaving never
// waits for a slow cycling while time still moves on as a pass of speed 1 moves it.
void cycle_wait_leaving(int16_t speed);
