// A press of the left button acts once. The loops read the buttons' state, not their
// presses: a click still held when the render or picture it started is done (a quick
// one ends before the finger lifts) would otherwise act again at once.
#pragma once

#include "state/program_state.h"

// Whether the buttons just read (s.mb: the left one alone down, `left` its bit) are a
// press that has not acted yet; marks it used. Releasing the left button ends the mark.
inline bool left_press_acts(ProgramState& s, int left) {
    if ((s.mb & left) == 0) {
        s.left_press_used = 0;
        return false;
    }
    if (s.mb != left || s.left_press_used != 0) return false;
    s.left_press_used = 1;
    return true;
}
