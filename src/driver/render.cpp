#include "driver/render.h"

#include <cstdlib>

#include "state/program_state.h"
#include "state/render_modes.h"
#include "driver/system.h"
#include "engine/disk_render.h"
#include "engine/screen_render.h"
#include "engine/view_geometry.h"
#include "files/pcx_loader.h"
#include "viewer/password_lock.h"
#include "viewer/saver_loop.h"
#include "viewer/viewer_loop.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/timer.h"

namespace {

// The row buffer of disk output: one colour index per pixel and 4 bytes to spare.
void allocate_row_buffer() {
    ProgramState& s = state();
    con_printf("Allocating %d bytes for row buffer...\n", s.scr_width);
    s.row_buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(s.scr_width) + 4));
    if (!s.row_buffer) {
        con_printf("Couldn't allocate the memory!  That's pathetic.\n");
        free_razurev_mem();
        sys_exit(1);
    }
}

void print_total_time() {
    ProgramState& s = state();
    s.x0 = (s.total_end_time - s.total_start_time) / TICKS_PER_SECOND;
    con_printf("\nTotal time: %.1f seconds / ", s.x0);
    s.x0 /= 60;
    con_printf("%.2f minutes / ", s.x0);
    s.x0 /= 60;
    con_printf("%.3f hours / ", s.x0);
    s.x0 /= 24;
    con_printf("%.4f days\n", s.x0);
}

void render_disk() {
    allocate_row_buffer();
    init_system();
    render_scene_disk();
    shutdown_system();
}

// Zoom runs step the window and the threshold after each frame, animate runs the
// Julia constant; frame k shows the state k steps from the start.
void render_run(bool zoom_run) {
    ProgramState& s = state();
    allocate_row_buffer();
    s.total_start_time = clock_ticks();
    for (s.frame = 0; s.frame < s.num_frames; ++s.frame) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%04d.pcx", s.basefilename, s.frame);
        set_text(s.filename, name);
        init_system();
        render_scene_disk();
        shutdown_system();
        if (zoom_run) {
            s.fraxmin += s.fraxmininc;
            s.fraxmax += s.fraxmaxinc;
            s.fraymin += s.fraymininc;
            s.fraymax += s.fraymaxinc;
            s.event_horizon += s.event_horizon_inc;
        } else {
            s.cx += s.cxinc;
            s.cy += s.cyinc;
        }
    }
    s.total_end_time = clock_ticks();
    print_total_time();
}

// The screen saver: the picture (computed or the next PCX file) and the saver loop, in
// turn, until the loop says to leave.
void render_saver() {
    ProgramState& s = state();
    init_system();
    do {
        if (s.load_pic == 1)
            load_pcx();
        else
            render_scene();
        s.run_state = saver_input_loop();
    } while (s.run_state != 0);
    shutdown_system();
}

// The explorer: the picture, then the viewer, zooming into the box until it is left.
void render_screen() {
    ProgramState& s = state();
    install_password_lock();  // a screen file with a password is locked as the saver is
    init_system();
    do {
        if (s.load_pic == 1)
            load_pcx();
        else
            render_scene();
        s.run_state = input_loop();
        if (s.run_state != 0) zoom();
    } while (s.run_state != 0);
    shutdown_system();
}

}  // namespace

void render() {
    ProgramState& s = state();
    null_pointers();
    switch (s.render_mode) {
        case RENDER_MODE_SCREEN: render_screen(); break;
        case RENDER_MODE_DISK: render_disk(); break;
        case RENDER_MODE_ZOOM: render_run(true); break;
        case RENDER_MODE_ANIMATE: render_run(false); break;
        case RENDER_MODE_SAVER: render_saver(); break;
        default: break;
    }
    free_razurev_mem();
}
