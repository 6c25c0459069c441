// The windows that only show something and close on a key: About, System Info, Heap
// Info, Problem, and the empty Open window.
#pragma once

void about_window();
void system_info_window();
void heap_info_window();
void problem_window();
void open_window();

// The closing of a message window: the heap checked, bytes read until one is Space,
// Esc, Enter, "k" or "K" (so Left, whose second byte is "K", closes it too), then the
// window's background restored.
void wait_for_closing_key();
