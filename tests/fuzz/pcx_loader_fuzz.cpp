// Any bytes as a picture file, shown on the headless screen of the mode that the first
// byte picks (bit 7: a VESA mode, else a Mode X mode): the loader ends, fits what the
// header claims to the display, writes nowhere but the picture's part of video memory,
// and the next picture after it starts from a sound state.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "state/program_state.h"
#include "files/pcx_loader.h"
#include "platform/dir_search.h"
#include "platform/headless/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/mode_x_kit.h"
#include "platform/vesa_kit.h"
#include "platform/video_memory.h"

namespace {

char g_dir[] = "/tmp/kelmora-pcx-fuzz-XXXXXX";
std::string g_pattern;

constexpr int VESA_MODES[] = {0x100, 0x101, 0x103, 0x105, 0x107};

void set_screen(uint8_t choice) {
    ProgramState& s = state();
    if (choice & 0x80) {
        int mode = VESA_MODES[(choice & 0x7F) % 5];
        s.video_type = 1;
        s.screen_resolution = static_cast<int16_t>(mode);
        initSuperVGA();
        setSuperVGAMode(mode);
        ScrnPhysicalPixelWidth = maxx;
        ScrnPhysicalHeight = maxy;
    } else {
        int mode = choice % X_MODE_COUNT;
        s.video_type = 0;
        s.screen_resolution = static_cast<int16_t>(mode);
        x_set_mode(mode, X_MODE_SIZES[mode].width);
    }
    s.scr_width = ScrnPhysicalPixelWidth;
    s.scr_height = ScrnPhysicalHeight;
}

// Every byte of video memory from `from` on is still 0 (compared a block at a time, so
// that the check costs little beside the loader).
bool untouched_from(int64_t from) {
    static const uint8_t zeros[65536] = {};
    const uint8_t* memory = vmem_data();
    for (int64_t at = from; at < VIDEO_MEMORY_BYTES; at += sizeof zeros) {
        const size_t length = static_cast<size_t>(std::min<int64_t>(sizeof zeros, VIDEO_MEMORY_BYTES - at));
        if (std::memcmp(memory + at, zeros, length) != 0) return false;
    }
    return true;
}

void check_fitted() {
    const ProgramState& s = state();
    const uint32_t rows = static_cast<uint16_t>(s.ysize);
    if (s.invert_vertical != 0 && s.invert_vertical != 1) __builtin_trap();
    if (s.video_type == 0) {
        if (rows > static_cast<uint16_t>(ScrnPhysicalHeight)) __builtin_trap();
        if (s.invert_vertical != 0) __builtin_trap();
        // Rows are cut at the screen's edge, so nothing lies below the screen's rows.
        if (!untouched_from(static_cast<int64_t>(ScrnLogicalPixelWidth) * ScrnPhysicalHeight)) __builtin_trap();
        return;
    }
    if (s.invert_vertical == 1 && s.screen_resolution != 0x105) __builtin_trap();
    if (static_cast<int64_t>(rows) * static_cast<uint16_t>(bytesperline) > VIDEO_MEMORY_BYTES) __builtin_trap();
    const int64_t used = static_cast<int64_t>(rows) * static_cast<uint16_t>(bytesperline);
    if (!untouched_from(used)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!mkdtemp(g_dir)) return 1;
    g_pattern = std::string(g_dir) + "/*.pcx";
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    headless_select();
    kb_mark_input_ended(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string path = std::string(g_dir) + "/picture.pcx";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);

    fresh_program_state();
    init_global_variables();
    ProgramState& s = state();
    set_screen(data[0]);
    s.load_pic = 1;
    set_text(s.pic_wildcard, g_pattern.c_str());
    if (find_first(s.pic_wildcard, s.picffblk) != 0) return 0;
    set_text(s.pic_file, s.picffblk.name.c_str());

    load_pcx();
    check_fitted();
    // Again over what the first call left (a widened line, its display start).
    load_pcx();
    check_fitted();
    return 0;
}
