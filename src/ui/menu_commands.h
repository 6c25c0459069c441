// What the menu items do: the information windows, the dialogs that set the output size,
// the window of the plane and the iteration limit, reset, render, the shell and quit.
#pragma once

// Carries out item `selected` of menu `current_menu`.
void menu_handler();

// The render the Render command starts, handed in by the program's top (the menus sit
// below it); tests put a stand-in here. Until one is handed in the command renders nothing.
using MenuRenderCall = void (*)();
void set_menu_render(MenuRenderCall call);
