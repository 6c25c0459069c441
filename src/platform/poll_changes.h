// A count that goes up with every change that a keyboard poll of the graphics screen
// may have to act on: for the picture, video memory written, a DAC register set, the
// mode or its start moved, a present asked for; for the keys, an event scheduled on
// the headless screen, a backend chosen, the keyboard's source or the end of its input
// changed. The screen reads it at every poll (a render: every row): a count it has
// seen already spares it every check of what changed, and a poll that found nothing
// to do, the next one. Inline, so that the read and the count cost no call.
#pragma once

#include <cstdint>

inline uint64_t g_poll_changes = 0;

inline void poll_changes_note() { ++g_poll_changes; }
inline uint64_t poll_changes() { return g_poll_changes; }
