/*
 * Finds the font file, reads it into a malloc'd block held in the state, and sets up the Mode X
 * text only once the whole block is filled.
 */
#include "display/font_loader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "state/program_state.h"
#include "platform/data_folders.h"
#include "platform/mode_x_kit.h"
#include "platform/text_file.h"

namespace {

FILE* open_font() {
    FILE* file = fopen_dos(GRAPHICS_FONT_FILE, "rb");
    if (file) return file;
    const std::string path = find_data_file(GRAPHICS_FONT_FILE);
    return path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
}

}  // namespace

void load_font() {
    ProgramState& s = state();
    FILE* file = open_font();
    if (!file) return;
    s.newfnt = static_cast<unsigned char*>(std::malloc(GRAPHICS_FONT_BYTES));
    if (!s.newfnt) {
        std::fclose(file);
        return;
    }
    int got = 0;
    // The count rises only after a byte is stored, so it tells a short file below; bytes past
    // GRAPHICS_FONT_BYTES are left unread.
    for (int c; got < GRAPHICS_FONT_BYTES && (c = std::fgetc(file)) != EOF; ++got)
        s.newfnt[got] = static_cast<unsigned char>(c);
    std::fclose(file);
    if (got < GRAPHICS_FONT_BYTES) {
        std::free(s.newfnt);
        s.newfnt = nullptr;
        return;
    }
    x_text_init();
    x_register_userfont(s.newfnt);
    x_set_font(2);
}
