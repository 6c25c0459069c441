#include "platform/timer.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using steady = std::chrono::steady_clock;
const steady::time_point g_start = steady::now();
// The clock's settings: the virtual clock of tests and the hook a sleep calls.
struct Clock {
    bool use_virtual = false;
    double virtual_ms = 0;
    SleepHook sleep_hook = nullptr;
};
Clock g_clock;
constexpr long VIRTUAL_DAY_START = 946684800;  // 2000-01-01 00:00:00 UTC

int32_t ms_to_ticks(double ms) { return static_cast<int32_t>(ms * TICKS_PER_SECOND / 1000.0); }

}  // namespace

int32_t clock_ticks() {
    if (g_clock.use_virtual) return ms_to_ticks(g_clock.virtual_ms);
    std::chrono::duration<double, std::milli> elapsed = steady::now() - g_start;
    return ms_to_ticks(elapsed.count());
}

// On the virtual clock the day starts at a fixed moment too: the random generator is
// seeded from the time of day, and a run must not depend on the second it starts in.
long time_of_day_seconds() {
    if (g_clock.use_virtual) return VIRTUAL_DAY_START + static_cast<long>(g_clock.virtual_ms / 1000.0);
    return static_cast<long>(std::time(nullptr));
}

void delay_ms(unsigned milliseconds) {
    if (g_clock.use_virtual)
        g_clock.virtual_ms += milliseconds;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (g_clock.sleep_hook) g_clock.sleep_hook();
}

void timer_use_virtual(bool on) { g_clock.use_virtual = on; }
void timer_advance_ms(double milliseconds) { g_clock.virtual_ms += milliseconds; }
void timer_set_virtual_ms(double milliseconds) { g_clock.virtual_ms = milliseconds; }

double timer_now_ms() {
    if (g_clock.use_virtual) return g_clock.virtual_ms;
    std::chrono::duration<double, std::milli> elapsed = steady::now() - g_start;
    return elapsed.count();
}

bool timer_is_virtual() { return g_clock.use_virtual; }

void timer_set_sleep_hook(SleepHook hook) { g_clock.sleep_hook = hook; }
