// Why a desktop display that the environment names cannot be reached, in the words of
// the operating system: the graphics library only says that it failed. The X server or
// Wayland compositor is looked for where its clients look: X at its local socket (the
// abstract one first, as on Linux, then the file) or at TCP port 6000 + N of a named
// host; Wayland at $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY (or the path given).
#pragma once

#include <string>

// "" when something listens there; else the reason, e.g.
// "/tmp/.X11-unix/X7: No such file or directory".
std::string x11_display_unreachable(const std::string& display);
std::string wayland_display_unreachable(const std::string& display);
