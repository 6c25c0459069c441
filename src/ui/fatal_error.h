// The way out of the menu interface when it cannot go on: the text screen cleared, the
// message on the console, a key awaited, the interface's memory released, exit status 1.
#pragma once

[[noreturn]] void fatal_error(const char* message);
