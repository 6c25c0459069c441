// A count that goes up with every change that a keyboard poll of the graphics screen
// may have to act on: for the picture, video memory written, a DAC register set, the
// start or the line length moved, a present asked for (poll_changes_note); for the
// keys, an event scheduled on the headless screen, a backend chosen, a mode set, the
// keyboard's source or the end of its input changed (input_changes_note, which a
// count of its own follows as well). The screen reads them at every poll (a render:
// every row): a count it has seen already spares it every check of what changed, a
// poll that found nothing to do, the next one, and one that found no key could come,
// every look for keys until the input's count moves. Inline, so that the reads and
// the counts cost no call.
#pragma once

#include <cstdint>

inline uint64_t g_poll_changes = 0;
inline uint64_t g_input_changes = 0;

inline void poll_changes_note() { ++g_poll_changes; }
inline void input_changes_note() {
    ++g_input_changes;
    ++g_poll_changes;
}
inline uint64_t poll_changes() { return g_poll_changes; }
inline uint64_t input_changes() { return g_input_changes; }
