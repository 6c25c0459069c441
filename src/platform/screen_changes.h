// A count that goes up with every change to what the screen may show: video memory
// written, a DAC register set, the mode or its start moved, a present asked for. The
// screen reads it at every keyboard poll (a render: every row), and a count it has
// seen already spares it every check of what changed; inline, so that the read and
// the count cost no call.
#pragma once

#include <cstdint>

inline uint64_t g_screen_changes = 0;

inline void screen_changes_note() { ++g_screen_changes; }
inline uint64_t screen_changes() { return g_screen_changes; }
