// Text from outside the program (file names, lines of a parameter file, environment
// values) made safe to show on a terminal: valid UTF-8 stays the bytes it is, and every
// byte that a terminal would act on instead of showing (control bytes but the line feed,
// DEL, the C1 controls) or that is no valid UTF-8 is written as a backslash and three
// octal digits ("\033" for ESC), so that no name can move the cursor, set a title or
// clear the screen.
#pragma once

#include <string>
#include <string_view>

std::string shown_text(std::string_view text);
