#include "driver/system.h"

#include <cerrno>
#include <cstdlib>

#include "state/program_state.h"
#include "driver/screen_system.h"
#include "files/atomic_file.h"
#include "files/pcx_writer.h"
#include "palette/palette_files.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/text_file.h"
#include "platform/timer.h"

namespace {

bool is_disk_render(int16_t mode) { return mode == 1 || mode == 2 || mode == 3; }

[[noreturn]] void abort_render() {
    free_razurev_mem();
    sys_exit(1);
}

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

[[noreturn]] void create_failed(int error) {
    const ProgramState& s = state();
    con_printf("Couldn't create %s!  %s\n", s.filename, write_failure_reason(error).c_str());
    abort_render();
}

void init_disk_system() {
    ProgramState& s = state();
    // Before anything is computed: a picture without a name could never be written.
    if (s.render_mode == 1 && s.filename[0] == '\0') {
        con_printf("No output file named!  Give the picture a name with a \"file:\" line.\n");
        abort_render();
    }
    con_printf("Brannoc's Fractal Disk-output Renderer, started 11/23/95, v1.0\n\n");
    if (s.render_mode == 2 || s.render_mode == 3)
        con_printf("Frame %d of %d (%.0f%% done)\n\n", s.frame + 1, s.num_frames,
                   100.0 * (s.frame + 1) / s.num_frames);
    con_printf("Creating %s as a %dx%d PCX file...\n", s.filename, s.scr_width, s.scr_height);
    // Seen by stat, as the writer will see it: a file this user may not read is there
    // all the same. A folder is refused before anyone is asked; a pipe or a device is
    // written to, not replaced, so there is nothing to ask about.
    const OutputKind existing = output_kind(resolve_dos_name(s.filename));
    if (existing == OutputKind::folder) create_failed(EISDIR);
    if (existing == OutputKind::device) create_failed(ENODEV);
    if (existing == OutputKind::file) guard_existing_file();
    if (create_pcx() == 0) create_failed(errno);
    if (std::ferror(s.disk)) pcx_write_failed();
    initialize_disk_palette();
    con_printf("Rendering... (this could take a while!)\n");
}

void shutdown_disk_system() {
    ProgramState& s = state();
    auto seconds = static_cast<int16_t>((s.end_time - s.start_time) / TICKS_PER_SECOND);
    con_printf("\nTotal computational time for current frame: %d:%02d mins.\n", seconds / 60, seconds % 60);
    if (s.disk) {
        if (!pcx_write_palette(s.disk) || std::ferror(s.disk)) pcx_write_failed();
        if (!finish_pcx()) pcx_write_failed();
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

void null_pointers() {
    ProgramState& s = state();
    s.row_buffer = nullptr;
    s.newfnt = nullptr;
}

void free_razurev_mem() {
    ProgramState& s = state();
    if (s.newfnt) {
        std::free(s.newfnt);
        s.newfnt = nullptr;
    }
    if (s.row_buffer) {
        std::free(s.row_buffer);
        s.row_buffer = nullptr;
    }
}

void pcx_write_failed() {
    ProgramState& s = state();
    // The failed write's errno, taken before the clean-up sets its own. Only the causes
    // a write or its rename can have are named: errno may be left from elsewhere.
    int error = errno;
    if (error != EIO && error != EPIPE && error != EROFS && error != EACCES && error != EPERM &&
        error != ENXIO && error != ENOSPC && error != EDQUOT)
        error = 0;
    discard_pcx();
    con_printf("Couldn't write %s!  %s\n", s.filename, write_failure_reason(error).c_str());
    abort_render();
}
