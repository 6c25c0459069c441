#include "files/pcx_loader.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "display/display_ops.h"
#include "display/vbe.h"
#include "platform/shown_text.h"
#include "state/program_state.h"
#include "files/pcx_writer.h"
#include "palette/palette_files.h"
#include "platform/dir_search.h"
#include "platform/mode_x_kit.h"
#include "platform/text_file.h"
#include "platform/vesa_kit.h"

namespace {

// Header fields the loader reads. Only one plane of 8 bits is a 256-colour picture; 24-bit
// pictures (three 8-bit planes), 16-colour planar ones and 1-bit ones are passed over.
constexpr int BITS_PER_PIXEL_FIELD = 3;
constexpr int PLANES_FIELD = 65;
constexpr int FIRST_ROW_FIELD = 6;
constexpr int LAST_ROW_FIELD = 10;
constexpr int BYTES_PER_LINE_FIELD = 66;
constexpr int RUN_FLAG = 0xC0;
constexpr int VESA_INVERTED_START_MODE = 0x105;

uint16_t u16(int16_t value) { return static_cast<uint16_t>(value); }

uint16_t header_word(const uint8_t* header, int at) {
    return static_cast<uint16_t>(header[at] | header[at + 1] << 8);
}

// The next match of the picture search, or the first again after the last one.
void advance_picture_search() {
    ProgramState& s = state();
    if (find_next(s.picffblk) != 0 && find_first(s.pic_wildcard, s.picffblk) != 0) return;
    set_text(s.pic_file, s.picffblk.name.c_str());
}

// The lines of the current scan-line length that video memory holds (VBE 4F06h, get).
int vesa_lines_in_memory() {
    VBERegs regs{};
    regs.ax = 0x4F06;
    regs.bx = 1;
    if (callVBE(regs) == 1 && regs.dx > 0) return regs.dx;
    return static_cast<uint16_t>(maxy) + 1;
}

// Where decoded pixels may land: the columns a row keeps and the rows that exist.
struct DrawLimits {
    uint32_t columns;
    uint32_t rows;
};

// Fits the picture to the display, widening the VESA line for a picture wider than the
// screen, and says where its pixels may be drawn.
DrawLimits fit_picture() {
    ProgramState& s = state();
    if (mode_x()) {
        if (u16(s.ysize) > u16(ScrnPhysicalHeight)) s.ysize = ScrnPhysicalHeight;
        s.invert_vertical = 0;
        // Rows wider than the screen are cut at its edge rather than run into the next row.
        return {u16(ScrnPhysicalPixelWidth), u16(ScrnPhysicalHeight)};
    }
    const uint32_t screen_width = static_cast<uint32_t>(u16(ScrnPhysicalPixelWidth)) + 1;
    if (u16(s.xsize) > screen_width) {
        setScanlineLength(s.xsize, &bytesperline, &maxx, &maxy);
        s.invert_vertical = s.screen_resolution == VESA_INVERTED_START_MODE ? 1 : 0;
        ScrnPhysicalPixelWidth = maxx;
        ScrnPhysicalHeight = maxy;
        const uint32_t lines = static_cast<uint32_t>(u16(maxy)) + 1;
        if (u16(s.ysize) > lines) s.ysize = static_cast<int16_t>(lines);
        // A line the BIOS would not widen that far keeps the columns it has.
        return {static_cast<uint32_t>(u16(maxx)) + 1, lines};
    }
    s.invert_vertical = 0;
    // Rows past the end of video memory have nowhere to go: they are not drawn.
    const uint32_t lines = static_cast<uint32_t>(vesa_lines_in_memory());
    if (u16(s.ysize) > lines) s.ysize = static_cast<int16_t>(lines);
    return {static_cast<uint32_t>(u16(maxx)) + 1, lines};
}

void put(uint32_t column, uint32_t row, int colour) {
    display_put_pixel(static_cast<int>(column), static_cast<int>(row), colour);
}

// Run-length data from just after the header up to `data_end`, drawn row by row until
// xsize × ysize pixels came out; runs may cross rows, and a run is cut at the count.
void decode_picture(FILE* file, long data_end, DrawLimits limits) {
    const ProgramState& s = state();
    const uint32_t width = u16(s.xsize);
    const uint64_t total = static_cast<uint64_t>(width) * u16(s.ysize);
    uint64_t drawn = 0;
    uint32_t column = 0, row = 0;
    long at = PCX_HEADER_SIZE;
    auto draw = [&](int colour) {
        if (column < limits.columns && row < limits.rows) put(column, row, colour);
        ++drawn;
        if (++column == width) {
            column = 0;
            ++row;
        }
    };
    while (drawn < total && at < data_end) {
        int k = std::fgetc(file);
        ++at;
        if (k == EOF) return;
        if (k < RUN_FLAG) {
            draw(k);
            continue;
        }
        if (at >= data_end) return;  // the run's colour would be the palette marker
        int colour = std::fgetc(file);
        ++at;
        if (colour == EOF) return;
        for (int n = k - RUN_FLAG; n > 0 && drawn < total; --n) draw(colour);
    }
}

// The picture's own palette from the file's last 768 bytes, as 6-bit values, into
// r, g, b and every DAC register (0, 254 and 255 included).
void read_picture_palette(FILE* file) {
    ProgramState& s = state();
    if (std::fseek(file, -PCX_PALETTE_BYTES, SEEK_END) != 0) return;
    for (int n = 0; n < PALETTE_ENTRIES; ++n) {
        int red = std::fgetc(file), green = std::fgetc(file), blue = std::fgetc(file);
        if (blue == EOF) break;
        s.r[n] = static_cast<int16_t>(red >> 2);
        s.g[n] = static_cast<int16_t>(green >> 2);
        s.b[n] = static_cast<int16_t>(blue >> 2);
        write_dac_register(n, s.r[n], s.g[n], s.b[n]);
    }
}

long file_size(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// Nothing to show: a blank screen with nothing to pan, and the next call goes on.
void show_nothing(FILE* file) {
    ProgramState& s = state();
    if (file) std::fclose(file);
    if (!mode_x()) display_clear();
    s.xsize = 0;
    s.ysize = 0;
}

bool one_plane_of_256_colours(const uint8_t* header) {
    return header[BITS_PER_PIXEL_FIELD] == 8 && header[PLANES_FIELD] == 1;
}

// The name as the bytes it is, control bytes escaped so that none reaches the terminal.
void report_skipped(const char* name) {
    std::fprintf(stderr, "%s is not a 256-colour PCX picture; skipped.\n", shown_text(name).c_str());
}

// The matches of the picture search, so that a pattern of nothing but pictures of other
// kinds is walked round once and not for ever.
int pictures_in_search() {
    DirSearch search;
    int count = 0;
    for (int r = find_first(state().pic_wildcard, search); r == 0; r = find_next(search)) ++count;
    return count;
}

enum class Opened { picture, nothing, other_kind };

// Opens pic_file (moving pic_file on) and reads its header; a picture that shows is
// left open just after its header.
Opened open_picture(FILE*& file, long& size, uint8_t* header) {
    ProgramState& s = state();
    const std::string name = s.pic_file;
    // Found in the search's own folder: the names it yields carry none.
    file = fopen_dos(s.picffblk.directory + s.pic_file, "rb");
    advance_picture_search();
    size = file ? file_size(file) : -1;
    if (size < PCX_HEADER_SIZE || std::fread(header, 1, PCX_HEADER_SIZE, file) != PCX_HEADER_SIZE)
        return Opened::nothing;
    if (!one_plane_of_256_colours(header)) {
        std::fclose(file);
        file = nullptr;
        report_skipped(name.c_str());
        return Opened::other_kind;
    }
    return size < PCX_TRAILER_BYTES ? Opened::nothing : Opened::picture;
}

}  // namespace

void load_pcx() {
    ProgramState& s = state();
    if (mode_x()) {
        display_clear();
    } else {
        s.px = 0;
        s.py = 0;
        setstart(0, 0);
    }
    FILE* file = nullptr;
    long size = -1;
    uint8_t header[PCX_HEADER_SIZE] = {};
    Opened opened = open_picture(file, size, header);
    // The search is counted only once a picture was skipped (the folder read again).
    if (opened == Opened::other_kind)
        for (int left = pictures_in_search() - 1; opened == Opened::other_kind && left > 0; --left)
            opened = open_picture(file, size, header);
    if (opened != Opened::picture) {
        show_nothing(file);
        return;
    }
    if (s.palette_file_used == 1)
        initialize_palette();
    else
        read_picture_palette(file);
    if (std::fseek(file, PCX_HEADER_SIZE, SEEK_SET) != 0) {
        show_nothing(file);
        return;
    }
    s.xsize = static_cast<int16_t>(header_word(header, BYTES_PER_LINE_FIELD));
    s.ysize = static_cast<int16_t>(header_word(header, LAST_ROW_FIELD) - header_word(header, FIRST_ROW_FIELD) + 1);

    const DrawLimits limits = fit_picture();
    if (!mode_x()) display_clear();
    decode_picture(file, size - PCX_TRAILER_BYTES, limits);
    std::fclose(file);
}
