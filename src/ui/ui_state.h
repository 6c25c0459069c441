// The menu interface's own data: the four pull-down menus, the state of the key loop,
// and the two slots that hold the screen under an open menu and under a window. Every
// block these point to lives on the tracked heap.
#pragma once

#include <cstdint>

struct MenuItem {
    char* text;            // heap copy owned by the menu; null for a separator
    uint8_t enabled;       // 1 for every item; neither drawing nor choosing reads it
    int8_t hotkey_index;   // character of `text` drawn in the hotkey colour; −2 for a separator
    uint8_t hotkey;        // upper-case letter that chooses the item while its menu is open
};

struct PullDownMenu {
    int8_t x;             // left column of the drop-down box
    int8_t width;         // inner width: 2 + the longest item text
    int8_t title_length;
    int8_t title_column;  // bar column of the title's first character
    int8_t item_count;
    int8_t selected;
    MenuItem* items;
};

// One saved rectangle of cells: which slot holds it, and where it came from.
struct ScreenBlock {
    int16_t kind;  // SLOT_MENU or SLOT_DIALOG
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};
constexpr int16_t SLOT_MENU = 0;
constexpr int16_t SLOT_DIALOG = 1;

constexpr int MENU_COUNT = 4;
constexpr int8_t SEPARATOR_HOTKEY_INDEX = -2;

struct UiState {
    PullDownMenu menu[MENU_COUNT] = {};
    uint8_t current_menu = 1;
    uint8_t focus = 0;            // 1 while a pull-down menu is open on the screen
    uint8_t menu_accessible = 0;  // the Alt keys open menus only while it is 1
    uint8_t run_ui = 0;           // the key loop runs while it is 1

    ScreenBlock* menu_block = nullptr;
    ScreenBlock* dialog_block = nullptr;
    uint8_t* block_ptr = nullptr;   // saved cells of the menu slot
    uint8_t* dialog_ptr = nullptr;  // saved cells of the dialog slot
};

// The interface's state. Functions bind it once at their top: `UiState& u = ui_state();`
UiState& ui_state();
// A fresh state with nothing allocated (tests reset the tracked heap with it).
void fresh_ui_state();
