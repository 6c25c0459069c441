#include "files/picture_file.h"

#include <cstdio>

#include "files/pcx_writer.h"
#include "state/program_state.h"

namespace {

// The picture being written; a stream the renderer was handed by other means (a test's
// scratch file) is written as plain PCX rows without this bookkeeping.
struct OpenPicture {
    FILE* file = nullptr;
    int rows = 0;
};
OpenPicture g_open;

bool is_open_picture(FILE* file) { return file && file == g_open.file; }

}  // namespace

int16_t create_picture() {
    ProgramState& s = state();
    g_open = OpenPicture{};
    if (create_pcx() == 0) return 0;
    g_open.file = s.disk;
    return 1;
}

bool write_picture_row(const unsigned char* row) {
    ProgramState& s = state();
    if (encLine(row, s.scr_width, s.disk) == 0 || std::ferror(s.disk)) return false;
    if (is_open_picture(s.disk)) ++g_open.rows;
    return true;
}

int picture_rows_written() { return g_open.rows; }

bool finish_picture() {
    ProgramState& s = state();
    // A frame stopped after its first rows: the header names the rows that are there.
    if (is_open_picture(s.disk) && g_open.rows > 0 && g_open.rows < s.scr_height &&
        !pcx_set_rows(s.disk, static_cast<int16_t>(g_open.rows)))
        return false;
    if (!pcx_write_palette(s.disk) || std::ferror(s.disk)) return false;
    g_open.file = nullptr;
    return finish_pcx();
}

void discard_picture() {
    g_open.file = nullptr;
    discard_pcx();
}
