/*
 * Shows the text desktop and turns keys into opened menus, moved selections and commands. The
 * desktop is an image built at compile time and copied to the screen whenever the interface starts
 * or is rebuilt. A focus of 1 means that a menu is open and that the cells beneath it wait in the
 * menu block, so closing a menu puts that block back. Commands take their target from current_menu
 * and that menu's selected item, which are therefore set before menu_handler runs.
 */
#include "ui/desktop.h"

#include <cstring>

#include "state/program_state.h"
#include "ui/heap_check.h"
#include "ui/menu_commands.h"
#include "ui/menus.h"
#include "ui/screen_blocks.h"
#include "ui/text_screen.h"
#include "ui/ui_keys.h"
#include "ui/ui_state.h"

namespace {

constexpr uint8_t LIGHT_SHADE = 0xB0;

// A cell takes two bytes, character then attribute, row after row: cell (5, 0) starts at byte 10
// and cell (0, 24) at byte 3840.
constexpr std::array<uint8_t, TEXT_SCREEN_BYTES> build_desktop_image() {
    std::array<uint8_t, TEXT_SCREEN_BYTES> image{};
    auto put = [&image](int x, int y, uint8_t ch, uint8_t attr) {
        image[static_cast<size_t>(2 * (80 * y + x))] = ch;
        image[static_cast<size_t>(2 * (80 * y + x) + 1)] = attr;
    };
    const char* bar = "  \xF0  File  Render  Options";  // 0xF0: the system menu's ≡
    const char* status = " F1 Help \xB3";                // 0xB3: a vertical bar
    for (int x = 0; x < 80; ++x) {
        put(x, 0, ' ', ATTR_TEXT);
        put(x, 24, ' ', ATTR_TEXT);
    }
    for (int x = 0; bar[x] != '\0'; ++x) put(x, 0, static_cast<uint8_t>(bar[x]), ATTR_TEXT);
    // The columns of the system sign and of the F, R and O in the bar text above; only their
    // attributes change. They have to move with that text, and the menu positions with them.
    for (int x : {2, 5, 11, 19}) image[static_cast<size_t>(2 * x + 1)] = ATTR_HOTKEY;
    for (int y = 1; y <= 23; ++y)
        for (int x = 0; x < 80; ++x) put(x, y, LIGHT_SHADE, ATTR_SHADE);
    for (int x = 0; status[x] != '\0'; ++x) put(x, 24, static_cast<uint8_t>(status[x]), x >= 1 && x <= 3 ? ATTR_HOTKEY : ATTR_TEXT);
    return image;
}

bool is_letter(uint8_t k) { return (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'); }
uint8_t upper(uint8_t k) { return k >= 'a' && k <= 'z' ? static_cast<uint8_t>(k - 'a' + 'A') : k; }

bool is_separator(const PullDownMenu& menu, int index) {
    return menu.items[index].hotkey_index == SEPARATOR_HOTKEY_INDEX;
}

// Works with another menu already open too, since draw_menu(1, ...) first puts back the cells that
// menu covered.
void open_menu(uint8_t m) {
    UiState& u = ui_state();
    if (u.menu_accessible != 1) return;
    u.current_menu = m;
    draw_menu(1, m);
    u.focus = 1;
}

// Up and Down wrap around the ends and step over separators.
void move_selection(int step) {
    UiState& u = ui_state();
    PullDownMenu& menu = u.menu[u.current_menu];
    int n = menu.item_count;
    int index = menu.selected;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from going negative: in the File menu's five items, Up from
        // 0 gives 4, and Down from 0 meets the separator at 1 and goes on to 2. The count of tries
        // ends the loop even if no item can be selected.
        index = (index + step + n) % n;
        if (!is_separator(menu, index)) break;
    }
    menu.selected = static_cast<int8_t>(index);
    draw_menu(0, u.current_menu);
}

// The menu is taken off the screen before the command runs, so that a dialog saves and covers the
// plain desktop, not the open menu.
void run_chosen_command() {
    UiState& u = ui_state();
    put_mem_block(u.menu_block);
    menu_handler();
    u.focus = 0;
}

// False when the loop must end at once (Alt+X).
bool act_on_extended_key(uint8_t scan) {
    UiState& u = ui_state();
    switch (scan) {
        case SCAN_F3:
            // The shortcut works with or without an open menu; one that is open is removed first,
            // then item 0 of the File menu is chosen as if by hand.
            if (u.focus == 1) {
                put_mem_block(u.menu_block);
                u.focus = 0;
            }
            u.current_menu = MENU_FILE;
            u.menu[MENU_FILE].selected = 0;
            menu_handler();
            break;
        case SCAN_ALT_F: open_menu(MENU_FILE); break;
        case SCAN_ALT_R: open_menu(MENU_RENDER); break;
        case SCAN_ALT_O: open_menu(MENU_OPTIONS); break;
        case SCAN_ALT_X: return false;
        case SCAN_UP:
            if (u.focus == 1) move_selection(-1);
            break;
        case SCAN_DOWN:
            if (u.focus == 1) move_selection(1);
            break;
        case SCAN_LEFT:
            if (u.focus == 1) {
                // Adding MENU_COUNT - 1 is a step left that cannot go below zero: menu 0 wraps to
                // the last one.
                u.current_menu = static_cast<uint8_t>((u.current_menu + MENU_COUNT - 1) % MENU_COUNT);
                draw_menu(1, u.current_menu);
            }
            break;
        case SCAN_RIGHT:
            if (u.focus == 1) {
                u.current_menu = static_cast<uint8_t>((u.current_menu + 1) % MENU_COUNT);
                draw_menu(1, u.current_menu);
            }
            break;
        default: break;
    }
    return true;
}

// Expects a capital, as the item tables store them. The first match runs at once; a letter without
// a match leaves the menu open and the selection as it was.
void choose_by_hotkey(uint8_t letter) {
    UiState& u = ui_state();
    PullDownMenu& menu = u.menu[u.current_menu];
    for (int i = 0; i < menu.item_count; ++i) {
        if (is_separator(menu, i) || menu.items[i].hotkey != letter) continue;
        menu.selected = static_cast<int8_t>(i);
        run_chosen_command();
        return;
    }
}

}  // namespace

constinit const std::array<uint8_t, TEXT_SCREEN_BYTES> IMAGEDATA = build_desktop_image();

int16_t main_interface() {
    text_screen_attach();
    init_global_variables();
    initialize_menu_data();
    initialize_desktop();
    ui_input_loop();
    text_mode();
    return 1;
}

// Leaves the menu items alone, so a caller that has released them must build them again as well.
void initialize_desktop() {
    UiState& u = ui_state();
    initialize_block_memory();
    text_mode();
    std::memcpy(vid_ptr, IMAGEDATA.data(), IMAGEDATA.size());
    locate(CURSOR_PARK_X, CURSOR_PARK_Y);
    u.menu_accessible = 1;
    u.focus = 0;
    u.current_menu = MENU_FILE;
}

void ui_input_loop() {
    UiState& u = ui_state();
    u.run_ui = 1;
    while (u.run_ui == 1) {
        UiKey key = ui_read_key();
        // No key can come any more: the interface ends as Alt+X ends it.
        if (key.ended) return;
        check_heap();
        uint8_t k = key.code;
        if (key.extended) {
            if (!act_on_extended_key(key.scan)) return;
            // The extended key has been dealt with; a zero code keeps it from also counting as
            // Enter, Esc or a letter below.
            k = 0;
        }
        if (k == KEY_ENTER_CODE && u.focus == 1) {
            run_chosen_command();
        } else if (k == KEY_ESC_CODE && u.focus == 1) {
            u.focus = 0;
            put_mem_block(u.menu_block);
        } else if (u.focus == 1 && is_letter(k)) {
            choose_by_hotkey(upper(k));
        }
    }
    // Reached when a command has cleared run_ui, as Quit does.
    free_all_memory();
}
