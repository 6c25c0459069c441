// A stand-in for a screen saver's host such as XScreenSaver: it makes a plain X window of
// WIDTH × HEIGHT at the top-left corner of the display, prints its id ("0x...") on a
// line of its own, and keeps the window until it is killed. Its parent then hands the id
// to kelmora with --window-id or $XSCREENSAVER_WINDOW.
//   usage: kelmora_host_window WIDTH HEIGHT
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelmora_host_window WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "kelmora_host_window: no X display\n");
        return 1;
    }
    // A grey background, so that a picture that never comes shows as not black.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                              unsigned(height), 0, 0, 0x808080);
    XStoreName(display, window, "kelmora host");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    std::printf("0x%lx\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
