// Start-up and shut-down of every render and of every frame of a run, the Ctrl-Break
// handler, and the two heap blocks a render owns.
#pragma once

#include <cstdint>

void init_system();
void shutdown_system();
int ctrl_handler();
void null_pointers();
void free_razurev_mem();

// A write to the PCX file failed: says so, releases the render's memory and ends the
// program with exit code 1. The frame is not reported as written.
[[noreturn]] void pcx_write_failed();

// Ticks the overwrite guard waits for a key before it overwrites: 20 seconds.
constexpr int32_t OVERWRITE_COUNTDOWN_TICKS = 364;
