#include "driver/system.h"

#include "state/program_state.h"
#include "state/render_modes.h"
#include "driver/screen_system.h"
#include "files/picture_file.h"
#include "files/render_abort.h"
#include "palette/palette_files.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/text_file.h"
#include "platform/timer.h"

namespace {

// An existing output file gets 20 seconds: any key but the space bar aborts the program,
// the space bar or silence overwrites.
void guard_existing_file() {
    ProgramState& s = state();
    con_printf("Warning!  %s already exists!  Press any key to abort rendering.\n", s.filename);
    con_printf("Or, press the spacebar to immediately overwrite the old %s.\n", s.filename);
    const int32_t t0 = clock_ticks();
    int32_t shown = -1;
    for (int32_t now = clock_ticks(); !kb_hit() && now - t0 < OVERWRITE_COUNTDOWN_TICKS; now = clock_ticks()) {
        // The seconds shown only change with the clock's tick; print once per tick.
        if (now != shown) {
            con_printf("\rYou have %.02f seconds to comply...    ", (t0 + OVERWRITE_COUNTDOWN_TICKS - now) / TICKS_PER_SECOND);
            shown = now;
        }
        delay_ms(5);
    }
    if (kb_hit()) {
        int last = KB_NO_KEY;
        while (kb_hit()) last = kb_getch();
        if (last != ' ') {
            con_printf("\nAborting overwrite!\n");
            abort_render();
        }
    }
    con_printf("\nOk, fine.  Bye bye old %s...\n", s.filename);
}

void init_disk_system() {
    ProgramState& s = state();
    con_printf("Brannoc's Fractal Disk-output Renderer, started 11/23/95, v1.0\n\n");
    if (is_run_render(s.render_mode))
        con_printf("Frame %d of %d (%.0f%% done)\n\n", s.frame + 1, s.num_frames,
                   100.0 * (s.frame + 1) / s.num_frames);
    con_printf("Creating %s as a %dx%d PCX file...\n", s.filename, s.scr_width, s.scr_height);
    if (dos_file_exists(s.filename)) guard_existing_file();
    if (create_picture() == 0) {
        con_printf("Couldn't create %s!  You may be out of disk space.\n", s.filename);
        abort_render();
    }
    if (std::ferror(s.disk)) pcx_write_failed();
    initialize_disk_palette();
    con_printf("Rendering... (this could take a while!)\n");
}

void shutdown_disk_system() {
    ProgramState& s = state();
    auto seconds = static_cast<int16_t>((s.end_time - s.start_time) / TICKS_PER_SECOND);
    con_printf("\nTotal computational time for current frame: %d:%02d mins.\n", seconds / 60, seconds % 60);
    if (s.disk) {
        if (!finish_picture()) pcx_write_failed();
    }
    con_printf("-------------------------------------------------------------\n");
}

}  // namespace

void init_system() {
    ProgramState& s = state();
    ctrl_break_install(ctrl_handler);
    rng_seed(static_cast<unsigned>(time_of_day_seconds() & 0xFFFF));
    if (init_screen_system()) return;
    if (is_disk_render(s.render_mode)) init_disk_system();
}

void shutdown_system() {
    ProgramState& s = state();
    if (shutdown_screen_system()) return;
    if (is_disk_render(s.render_mode)) shutdown_disk_system();
}

int ctrl_handler() {
    ProgramState& s = state();
    if (s.saver_protected == 1) {
        while (kb_hit()) kb_getch();
        return 1;
    }
    shutdown_system();
    con_printf("Ouch.\n");
    return 0;
}

