// The command-line options that say where the graphics screen appears: --fullscreen for
// a window of our own, and the screen-saver host's window as XScreenSaver hands it to a
// hack (--window-id ID, --root, in its own spellings -window-id and -root too, or else
// $XSCREENSAVER_WINDOW).
#pragma once

#include <string>

#include "driver/batch_options_parser.h"

// Reads argv[n] (and argv[n + 1] for a separate value, advancing n past it).
OptionResult parse_screen_option(int argc, char** argv, int& n);

// Once the command line is read: the host's window from $XSCREENSAVER_WINDOW when the
// line named none, and, in a host's window, SIGTERM as the normal end (exit code 0).
void finish_screen_options();

const char* screen_options_usage();
