// The one small interface between the graphics screen and what shows it: an SDL2
// window, or nothing at all (headless, for tests and CI). A backend opens and closes
// its surface with the graphics mode, presents the visible picture when asked, and
// feeds keys, the mouse and window events to the platform as they come.
#pragma once

#include <string>

struct GraphicsBackend {
    const char* name;
    // A display can be reached: the mouse driver counts as installed when it can.
    bool (*display_available)(std::string& why);
    // Shows a screen of width × height mode pixels; false with the reason when it cannot.
    bool (*open)(int width, int height, std::string& why);
    void (*close)();
    // Shows the visible picture now (screen_render_rgb gives it).
    void (*present)();
    // Takes every pending event without waiting.
    void (*poll_events)();
    // Waits up to `milliseconds` for an event; false when no event can ever come.
    bool (*wait_event)(double milliseconds);
    // Milliseconds between two presented frames (the display's refresh).
    double (*frame_ms)();
    // The PC speaker: a square wave at `hertz`, 0 for silence.
    void (*tone)(unsigned hertz);
    // The mouse driver's cursor shown or hidden.
    void (*show_cursor)(bool visible);
    // Keys keep coming from standard input while the screen is open (headless runs).
    bool console_keys;
    // An event may still come without waiting for one: a window's always can, the
    // headless screen's only while its script holds some.
    bool (*events_can_come)();
};

// The backend in use. Chosen at first use: a test's choice, else KELMORA_VIDEO
// ("headless" or "sdl"; the SDL window when unset).
const GraphicsBackend& graphics_backend();
// A test's choice; nullptr goes back to the environment's.
void graphics_use_backend(const GraphicsBackend* backend);

// The backend that can show nothing, with the reason (unknown KELMORA_VIDEO, no SDL2).
const GraphicsBackend& unavailable_backend(const std::string& why);
