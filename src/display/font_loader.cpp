#include "display/font_loader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "state/program_state.h"
#include "platform/mode_x_kit.h"
#include "platform/text_file.h"

namespace {

FILE* open_font() {
    FILE* file = fopen_dos(GRAPHICS_FONT_FILE, "rb");
    if (!file) file = std::fopen((std::string(KELMORA_DATA_DIR) + "/" + GRAPHICS_FONT_FILE).c_str(), "rb");
    return file;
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
