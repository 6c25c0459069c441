#include "palette/palette_cycle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "state/program_state.h"
#include "palette/palette_files.h"
#include "platform/data_folders.h"
#include "platform/dir_search.h"
#include "platform/random.h"
#include "platform/text_file.h"
#include "platform/vga_dac.h"

void rotate_palette(int16_t first, int16_t last, int16_t dir) {
    first = std::max<int16_t>(first, 1);
    last = std::min<int16_t>(last, 255);
    if (first >= last) return;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    for (int n = first; n <= last; ++n) {
        port_out(DAC_READ_INDEX, static_cast<uint8_t>(n));
        red[n] = port_in(DAC_DATA);
        green[n] = port_in(DAC_DATA);
        blue[n] = port_in(DAC_DATA);
    }
    if (dir == 1) {
        uint8_t r = red[first], g = green[first], b = blue[first];
        for (int n = first; n < last; ++n) {
            red[n] = red[n + 1];
            green[n] = green[n + 1];
            blue[n] = blue[n + 1];
        }
        red[last] = r;
        green[last] = g;
        blue[last] = b;
    } else {
        uint8_t r = red[last], g = green[last], b = blue[last];
        for (int n = last; n > first; --n) {
            red[n] = red[n - 1];
            green[n] = green[n - 1];
            blue[n] = blue[n - 1];
        }
        red[first] = r;
        green[first] = g;
        blue[first] = b;
    }
    for (int n = first; n <= last; ++n) write_dac_register(n, red[n], green[n], blue[n]);
}

void rand_pal() {
    ProgramState& s = state();
    // A search record of its own, so the saver's walk through its palettes goes on undisturbed.
    DirSearch search;
    // The current folder's palettes, or where it has none, those of the first data
    // folder that has some.
    std::string pattern = "*.map";
    int count = 0;
    for (int r = find_first(pattern.c_str(), search); r == 0; r = find_next(search)) ++count;
    for (const std::string& folder : data_folders()) {
        if (count > 0) break;
        pattern = folder + "/*.map";
        for (int r = find_first(pattern.c_str(), search); r == 0; r = find_next(search)) ++count;
    }
    if (count == 0) return;
    int k = rng_next() % count;
    find_first(pattern.c_str(), search);
    for (int step = 0; step < k && find_next(search) == 0; ++step) {
    }
    set_text(s.palette_filename, search.name.c_str());

    std::vector<PaletteEntry> entries;
    if (!load_palette_file(search.path, entries)) return;  // unreadable or too short: keep the palette
    const int repeat = static_cast<int>(entries.size()) - 1;
    for (int reg = 1; reg <= 255; ++reg) {
        const PaletteEntry& e = entries[static_cast<size_t>((reg - 1) % repeat + 1)];
        write_dac_register(reg, e.r >> 2, e.g >> 2, e.b >> 2);
    }
    write_dac_register(0, 0, 0, 0);
    s.last_color = 255;
}
