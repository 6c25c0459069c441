// Waiting in a test for what another process or thread does (a window appears, a file
// gets a line, a terminal shows a text): the condition is asked again and again until it
// holds, and the test goes on at once. Only a condition that never comes costs the limit.
#pragma once

#include <functional>

// How much slower than an idle machine this one runs now: the processes that want a
// core (running now, or on average over the last minute) per core, at least 1; three
// times that in a sanitizer build.
double machine_slowdown();

// Polls `ready` until it holds (true) or the limit passes (false, after one last ask).
// `idle_ms` is the limit on an idle machine, with room to spare; it is stretched by the
// largest machine_slowdown() seen while waiting, so a busy machine never fails a test
// that would pass on an idle one.
bool wait_until(const std::function<bool()>& ready, int idle_ms = 10000);

// The same limit for a wait that counts its own time: idle_ms stretched by the slowdown now.
int wait_limit_ms(int idle_ms);
