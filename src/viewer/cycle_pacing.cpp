#include "viewer/cycle_pacing.h"

#include "display/display_ops.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/process.h"

namespace {

int g_waited = 0;  // frames of the current wait already passed

// Keys and mouse events reach the queue and the driver while a frame is waited for (the
// screen is polled then); a break is recorded by its signal handler.
bool input_waiting(uint64_t mouse_events) {
    return kb_queued() > 0 || ctrl_break_pending() || mouse_driver_events() != mouse_events;
}

}  // namespace

void cycle_pacing_reset() { g_waited = 0; }

bool cycle_wait(int16_t speed) {
    const uint64_t mouse_events = mouse_driver_events();
    while (g_waited < speed) {
        display_wait_frame();
        ++g_waited;
        if (g_waited < speed && input_waiting(mouse_events)) return false;
    }
    g_waited = 0;
    return true;
}

void cycle_wait_leaving(int16_t speed) {
    if (speed > 0) display_wait_frame();
    g_waited = 0;
}
