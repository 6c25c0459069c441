// The screen in a window that a host hands in (a screen-saver hack's window, or the root
// window), drawn with Xlib: SDL neither follows a foreign window's size as it changes
// nor knows the root window. Only the window's size, exposure and end are watched; its
// keys and mouse are the host's. Each shown frame is the picture converted, scaled with
// its shape kept, into an image of the window's size, handed over in shared memory
// where the X server offers it.
#pragma once

struct GraphicsBackend;
const GraphicsBackend& host_window_backend();
