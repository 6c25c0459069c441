/*
 * Holds the one UiState; a fresh one drops its pointers unfreed.
 */
#include "ui/ui_state.h"

namespace {
UiState g_ui;
}

UiState& ui_state() { return g_ui; }

void fresh_ui_state() { g_ui = UiState{}; }
