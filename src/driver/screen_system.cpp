#include "driver/screen_system.h"

#include "display/font_loader.h"
#include "state/program_state.h"
#include "state/render_modes.h"
#include "driver/system.h"
#include "hw/mouse.h"
#include "palette/palette_files.h"
#include "platform/console.h"
#include "platform/graphics_screen.h"
#include "platform/mode_x_kit.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "platform/vesa_kit.h"

namespace {

void check_mouse() {
    ProgramState& s = state();
    if (s.resolution_declared == 0 && s.scr_width == 360 && s.scr_height == 480) {
        s.scr_height = UNDECLARED_SCREEN_HEIGHT;
        s.screen_resolution = UNDECLARED_SCREEN_MODE;
    }
    con_printf("Mouse check: ");
    s.mouse = ms_reset();
    switch (s.mouse) {
        case 0: con_printf("No mouse driver detected.\n"); break;
        case 2: con_printf("Microsoft mouse driver (2 button) detected.\n"); break;
        case 3: con_printf("Mouse Systems mouse driver (3 button) detected.\n"); break;
        default: con_printf("Strange mouse driver detected.\n"); break;
    }
}

// The mode is set but nothing can show it: say why and end, as other failed starts do.
void require_screen() {
    if (screen_open_error().empty()) return;
    con_printf("Cannot open the graphics screen: %s\n", con_name(screen_open_error()).c_str());
    free_razurev_mem();
    sys_exit(1);
}

void set_mode_x() {
    ProgramState& s = state();
    x_set_mode(s.screen_resolution, s.scr_width);
    require_screen();
    s.scr_width = ScrnPhysicalPixelWidth;
    s.scr_height = ScrnPhysicalHeight;
    load_font();
}

void set_vesa_mode() {
    ProgramState& s = state();
    if (s.screen_resolution < 0x100) s.screen_resolution = VESA_FALLBACK_MODE;
    int version = initSuperVGA();
    if (version < LOWEST_VESA_VERSION) {
        con_printf("You don't seem to have VESA 1.2 Video BIOS Extensions.  Sorry.\n");
        con_printf("If it helps, I was supposed to find a 102 but got a %X instead.\n\n", version);
        con_printf("You must load a VESA driver- if you do not have one, search for\n");
        con_printf("the excellent UniVBE universal VESA driver.\n");
        free_razurev_mem();
        sys_exit(1);
    }
    setSuperVGAMode(s.screen_resolution);
    require_screen();
    // Kept on purpose: on VESA screens scr_width and scr_height become the last column
    // and row (maxx, maxy), one short of the size, as the VESA kit reports them. The screen
    // mapping divides by them, so making them the size would move every VESA picture by
    // a fraction of a pixel and change its colours and its render.log. What needs the
    // size adds the 1 back: the Render command and the snapshot through display_ops'
    // screen_size_shortfall, the picture loader to maxx.
    s.scr_width = maxx;
    s.scr_height = maxy;
    ScrnPhysicalPixelWidth = maxx;
    ScrnPhysicalHeight = maxy;
}

void seed_mouse_position() {
    ProgramState& s = state();
    if (s.mouse == 0) return;
    s.mb = ms_get_mouse_pos(&s.mx, &s.my);
    s.mx = static_cast<int16_t>(s.mx >> 1);
    if (CurrXMode == 11) s.my = static_cast<int16_t>(s.my * 2);
    ms_hide_cursor();
}

void set_up_palette() {
    ProgramState& s = state();
    if (s.palette_file_used == 0 && s.load_pic == 0 && dos_file_exists(DEFAULT_PALETTE_FILE)) {
        set_text(s.palette_filename, DEFAULT_PALETTE_FILE);
        s.palette_file_used = 1;
    }
    initialize_palette();
}

}  // namespace

bool init_screen_system() {
    ProgramState& s = state();
    if (s.render_mode == RENDER_MODE_SCREEN || s.load_pic == 1) check_mouse();
    if (!is_screen_render(s.render_mode)) return false;
    if (s.video_type == 0)
        set_mode_x();
    else
        set_vesa_mode();
    seed_mouse_position();
    set_up_palette();
    return true;
}

bool shutdown_screen_system() {
    ProgramState& s = state();
    if (!is_screen_render(s.render_mode)) return false;
    if (s.video_type == 0)
        x_text_mode();
    else
        restoreMode();
    return true;
}
