// The system timer of a PC: ticks at 18.2 a second, the time of day and delays. Tests
// and the headless screen switch to a virtual clock that only moves when the program
// waits, so timed behaviour runs instantly and the same way every time.
#pragma once

#include <cstdint>

constexpr double TICKS_PER_SECOND = 18.2;

int32_t clock_ticks();
// Seconds since the epoch, as the time of day; on the virtual clock, a fixed moment plus
// the virtual time.
long time_of_day_seconds();
void delay_ms(unsigned milliseconds);

// The virtual clock: when on, clock_ticks (and time_of_day_seconds) read a counter that
// delay_ms and timer_advance_ms move on.
void timer_use_virtual(bool on);
void timer_advance_ms(double milliseconds);
void timer_set_virtual_ms(double milliseconds);

// Milliseconds on the clock in use (the virtual one when it is on).
double timer_now_ms();
bool timer_is_virtual();

// Called after every delay_ms, so that an open graphics window is presented and its
// events are taken while the program sleeps; nullptr removes it.
using SleepHook = void (*)();
void timer_set_sleep_hook(SleepHook hook);
