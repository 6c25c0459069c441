// The four pull-down menus (the system menu, File, Render, Options): building them on
// the heap and drawing one, with its box, shadow and highlights.
#pragma once

#include <cstdint>

constexpr int MENU_SYSTEM = 0;
constexpr int MENU_FILE = 1;
constexpr int MENU_RENDER = 2;
constexpr int MENU_OPTIONS = 3;

// Builds the menu tree: item arrays and text copies on the heap, every `selected` 0.
void initialize_menu_data();
// Draws menu m. open = 1 opens it: the menu slot's save (an open menu) is restored first,
// then the area the menu covers is saved. open = 0 redraws it after the highlight moved.
void draw_menu(int16_t open, int16_t m);
