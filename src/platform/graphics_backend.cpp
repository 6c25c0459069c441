/*
 * Decides once which backend shows the screen and keeps that choice for later calls. When none
 * fits, the caller still gets a complete backend, whose display_available and open fail with a
 * stored reason, so nobody has to check for a missing one. Tests can replace the choice or clear
 * it.
 */
#include "platform/graphics_backend.h"

#include <cstdlib>
#include <cstring>

#include "platform/headless/headless_backend.h"
#include "platform/poll_changes.h"
#include "platform/screen_placement.h"
#ifdef KELMORA_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif
#ifdef KELMORA_HAVE_X11
#include "platform/x11/host_window_backend.h"
#endif

namespace {

// The backend in use (taken from KELMORA_VIDEO on first use) and, when none can show
// a screen, why not.
struct Choice {
    // Null means not chosen yet. The pointer is borrowed, so a backend set by a test must outlive
    // its use.
    const GraphicsBackend* chosen = nullptr;
    std::string unavailable_why;
};
Choice g_backend;

bool unavailable_display(std::string& why) {
    why = g_backend.unavailable_why;
    return false;
}
bool unavailable_open(int, int, std::string& why) {
    why = g_backend.unavailable_why;
    return false;
}
void no_op() {}
bool no_event(double) { return false; }
double sixty_hertz() { return 1000.0 / 60.0; }
void no_tone(unsigned) {}
void no_cursor(bool) {}
bool never() { return false; }

// Every function pointer is filled in, so callers can call them without a null check.
const GraphicsBackend UNAVAILABLE = {
    "unavailable", unavailable_display, unavailable_open, no_op,    no_op,
    no_op,         no_event,            sixty_hertz,      no_tone,  no_cursor,
    true,          never,
};

const GraphicsBackend& from_environment() {
    const char* wanted = std::getenv("KELMORA_VIDEO");
    if (wanted && std::strcmp(wanted, "headless") == 0) return headless_backend();
    // Comes after the headless test and before the others: headless wins over a host window, which
    // wins over any other KELMORA_VIDEO value.
    if (screen_in_host_window()) {
#ifdef KELMORA_HAVE_X11
        return host_window_backend();
#else
        return unavailable_backend("Kelmora was built without Xlib, which draws in a window handed in by a host");
#endif
    }
    if (!wanted || !*wanted || std::strcmp(wanted, "sdl") == 0) {
#ifdef KELMORA_HAVE_SDL
        return sdl_backend();
#else
        return unavailable_backend("Kelmora was built without SDL2 (KELMORA_VIDEO=headless shows nothing)");
#endif
    }
    return unavailable_backend(std::string("KELMORA_VIDEO=") + wanted +
                               " is not a screen Kelmora knows (sdl or headless)");
}

}  // namespace

const GraphicsBackend& graphics_backend() {
    if (!g_backend.chosen) g_backend.chosen = &from_environment();
    return *g_backend.chosen;
}

void graphics_use_backend(const GraphicsBackend* backend) {
    // With nullptr, the next graphics_backend call reads the environment again.
    g_backend.chosen = backend;
    input_changes_note();
}

const GraphicsBackend& unavailable_backend(const std::string& why) {
    // The one UNAVAILABLE object is shared, so a later reason replaces an earlier one for
    // everybody holding it.
    g_backend.unavailable_why = why;
    return UNAVAILABLE;
}
