/*
 * Polls a condition until it holds or a limit passes, and stretches that limit with the load of
 * the machine. The slowdown is a build factor times the processes per core, read afresh from
 * /proc/loadavg, and the polling loop and the one-off limit both take it from machine_slowdown().
 */
#include "support/wait_until.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr double BUILD_SLOWDOWN = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr double BUILD_SLOWDOWN = 3;
#else
constexpr double BUILD_SLOWDOWN = 1;
#endif
#else
constexpr double BUILD_SLOWDOWN = 1;
#endif

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);

// /proc/loadavg: "1-min 5-min 15-min running/total last-pid". The running count holds
// the reader itself.
double processes_wanting_a_core() {
    FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file) return 0;
    double minute = 0;
    int running = 0;
    const int got = std::fscanf(file, "%lf %*f %*f %d", &minute, &running);
    std::fclose(file);
    // With only the average read, running stays 0 and the average alone counts.
    if (got < 1) return 0;
    return std::max(minute, static_cast<double>(running));
}

}  // namespace

double machine_slowdown() {
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    // Ten processes on four cores give 2.5, or 7.5 in a sanitizer build.
    return BUILD_SLOWDOWN * std::max(1.0, processes_wanting_a_core() / static_cast<double>(cores));
}

int wait_limit_ms(int idle_ms) { return static_cast<int>(idle_ms * machine_slowdown()); }

bool wait_until(const std::function<bool()>& ready, int idle_ms) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    double slowdown = machine_slowdown();
    while (!ready()) {
        // Keeping the largest value means the limit never shrinks when the load drops.
        slowdown = std::max(slowdown, machine_slowdown());
        const std::chrono::duration<double, std::milli> waited = clock::now() - start;
        if (waited.count() > idle_ms * slowdown) return ready();
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}
