// Where the graphics screen appears, as the command line asks: a window of Kelmora's own,
// full screen from the start or not, or a window handed in by a host that runs Kelmora
// as its screen saver (XScreenSaver's -window-id and -root, or $XSCREENSAVER_WINDOW). A
// host's window is only drawn in: the host owns its keys and mouse, and ends Kelmora
// with SIGTERM.
#pragma once

#include <cstdint>
#include <string>

enum class HostWindow { none, window_id, root };

struct ScreenPlacement {
    bool fullscreen = false;  // our own window opens full screen (Alt+Enter still switches)
    HostWindow host = HostWindow::none;
    uint64_t window_id = 0;  // with HostWindow::window_id
};

const ScreenPlacement& screen_placement();
void screen_set_placement(const ScreenPlacement& placement);
bool screen_in_host_window();

// An X window id as hosts write it: hexadecimal with 0x (or 0X), or decimal; nothing
// else, no sign, not 0, within 32 bits (X ids are 29 bits). False otherwise.
bool parse_window_id(const std::string& text, uint64_t& id);
