/*
 * Searches the table for an exact match of both sides: 640 × 480 gives video_type 1 and mode
 * 0x101, 640 × 350 gives 0.
 */
#include "display/resolution_table.h"

#include "state/program_state.h"

int16_t set_resolution() {
    ProgramState& s = state();
    s.video_type = 0;
    for (const ResolutionEntry& entry : RESOLUTION_TABLE) {
        if (entry.width != s.scr_width || entry.height != s.scr_height) continue;
        s.screen_resolution = entry.screen_resolution;
        s.video_type = entry.video_type;
        s.box_width = 20;
        s.box_height = 20;
        return 1;
    }
    return 0;
}
