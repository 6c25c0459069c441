#include "files/render_abort.h"

#include "files/picture_file.h"
#include "platform/console.h"
#include "platform/process.h"
#include "state/program_state.h"

void abort_render() {
    free_razurev_mem();
    sys_exit(1);
}

void pcx_write_failed() {
    ProgramState& s = state();
    discard_picture();
    con_printf("Couldn't write %s!  You may be out of disk space.\n", s.filename);
    abort_render();
}
