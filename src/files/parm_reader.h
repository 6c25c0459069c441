// The parameter-file language: one command and its argument per line, read into the
// program state, then checked as a whole.
#pragma once

#include <cstdint>

// Reads the open parameter file `pfp` of the state; 1 when it is valid, 0 when any line
// or check failed (every message has been printed by then). The file stays open.
int16_t process_parms();

// Longest line read at once, line feed included; the rest of a longer line is the next line.
constexpr int PARM_LINE_MAX = 79;
