// The widgets of the dialogs: a framed window with a centred title and a shadow, a push
// button, a labelled input field, and the one-line number editor that runs in a field.
// None keeps state between calls; the dialogs decide focus and keys.
#pragma once

#include <cstdint>

// The size of the text buffers the dialogs edit in: 79 characters and the terminator.
constexpr int DIALOG_TEXT_BUFFER = 80;

// Saves the area (with the shadow and a spare row) in the dialog slot, then draws an
// empty window over columns x1…x2, rows y1…y2.
void draw_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title);
// A button whose face starts at (x, y).
void draw_button(int16_t x, int16_t y, const char* text, int16_t focused);
// The label at (x, y), then one blank, then a field of `width` cells showing `value`.
void draw_input(int16_t x, int16_t y, const char* label, const char* value, int16_t width, int16_t focused);
// Edits `text` (a buffer of DIALOG_TEXT_BUFFER bytes) with its first character at
// (x, y): 1 when accepted with Enter (text holds the edit), 0 when cancelled with Esc or
// when no key can come any more (text unchanged). `max` is the size of the field.
int16_t get_input(int16_t x, int16_t y, char* text, int16_t max, int16_t allow_minus, int16_t allow_point);
