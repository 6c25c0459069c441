/*
 * Returns the interface state and the render hook to their defaults.
 */
#include "ui/ui_reset.h"

#include "ui/menu_commands.h"
#include "ui/ui_state.h"

void ui_reset() {
    fresh_ui_state();
    set_menu_render(nullptr);
}
