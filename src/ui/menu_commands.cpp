/*
 * Carries out the chosen menu item by switching on the menu and then on the item's index. The
 * indexes are positions in the menu tables with separators counted, so a change of order there
 * must be matched here; an index without a case rings the bell. Commands that hand the screen to
 * something else free the interface's memory first and build menus and desktop anew afterwards.
 */
#include "ui/menu_commands.h"

#include "display/display_ops.h"
#include "display/resolution_table.h"
#include "state/program_state.h"
#include "state/render_modes.h"
#include "platform/console.h"
#include "platform/shell.h"
#include "platform/text_mode.h"
#include "ui/desktop.h"
#include "ui/menus.h"
#include "ui/message_windows.h"
#include "ui/option_dialogs.h"
#include "ui/screen_blocks.h"
#include "ui/text_screen.h"
#include "ui/ui_state.h"

namespace {

constexpr unsigned char BELL = 7;
MenuRenderCall g_render = nullptr;

// Ends with the File menu current and no menu open; run_ui is untouched, so the key loop carries
// on.
void rebuild_interface() {
    initialize_menu_data();
    initialize_desktop();
}

void dos_shell() {
    text_mode();
    free_all_memory();
    run_command_shell();
    rebuild_interface();
}

// Only clears the flag: the key loop sees it once the command has returned.
void quit() { ui_state().run_ui = 0; }

void render_command() {
    ProgramState& s = state();
    // Disk renders need no graphics mode and skip this test. It comes before anything is freed, so
    // after a failure the menus go on as they were.
    if (is_screen_render(s.render_mode) && set_resolution() == 0) {
        problem_window();
        return;
    }
    free_all_memory();
    // Set again for each render, so that the way the last one ended does not carry over.
    s.run_state = 1;
    s.exit_loop = 0;
    // The render takes the display and the keyboard until it ends.
    text_screen_release();
    if (g_render) g_render();
    // A VESA render's start-up leaves the size at the largest coordinates, one short.
    const int16_t shortfall = screen_size_shortfall();
    // With a shortfall of 1, a width left at 639 becomes 640 again, so the next render starts from
    // the full size.
    s.scr_width = static_cast<int16_t>(s.scr_width + shortfall);
    s.scr_height = static_cast<int16_t>(s.scr_height + shortfall);
    rebuild_interface();
}

void system_menu(int item) {
    switch (item) {
        case 0: about_window(); return;
        case 1: system_info_window(); return;
        case 2: heap_info_window(); return;
        default: con_putc(BELL); return;
    }
}

void file_menu(int item) {
    switch (item) {
        case 0: open_window(); return;
        case 2: dos_shell(); return;
        case 4: quit(); return;
        default: con_putc(BELL); return;
    }
}

void render_menu(int item) {
    if (item == 0)
        render_command();
    else
        con_putc(BELL);
}

void options_menu(int item) {
    switch (item) {
        case 1: resolution_dialog(); return;
        case 3: location_dialog(); return;
        case 4: iterations_dialog(); return;
        case 6: init_global_variables(); return;
        default: con_putc(BELL); return;  // "Render mode..." included: the menus keep render_mode
    }
}

}  // namespace

void set_menu_render(MenuRenderCall call) { g_render = call; }

void menu_handler() {
    UiState& u = ui_state();
    const int item = u.menu[u.current_menu].selected;
    switch (u.current_menu) {
        case MENU_SYSTEM: system_menu(item); break;
        case MENU_FILE: file_menu(item); break;
        case MENU_RENDER: render_menu(item); break;
        case MENU_OPTIONS: options_menu(item); break;
        default: con_putc(BELL); break;
    }
}
