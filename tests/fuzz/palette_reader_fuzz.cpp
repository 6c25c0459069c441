// Any bytes as a palette file: at most 256 entries, and both set-ups stay in bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "state/program_state.h"
#include "palette/palette_files.h"
#include "platform/text_file.h"

namespace {
// A writable array, because mkstemp replaces the X characters in place.
char g_path[] = "/tmp/kelmora-palette-fuzz-XXXXXX";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int fd = mkstemp(g_path);
    if (fd < 0) return 1;
    close(fd);
    return 0;
}

// Each input takes two routes: straight from memory through the entry reader, then from a file
// through both palette set-ups. A trap stops the fuzzer and marks the input as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextFile* file = text_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<PaletteEntry> entries = read_palette_entries(file);
    text_close(file);
    if (entries.size() > 256) __builtin_trap();

    FILE* out = std::fopen(g_path, "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    // A new state for each input keeps one palette from affecting the next.
    fresh_program_state();
    ProgramState& s = state();
    set_text(s.palette_filename, g_path);
    s.palette_file_used = 1;
    initialize_disk_palette();
    initialize_palette();
    // Must hold for empty or unreadable palettes too.
    if (s.last_color < 1 || s.last_color > 255) __builtin_trap();
    for (int n = 0; n < 256; ++n)
        if (s.r[n] > 255 || s.g[n] > 255 || s.b[n] > 255) __builtin_trap();
    return 0;
}
