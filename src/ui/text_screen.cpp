/*
 * Writes text and attributes into the cell memory at vid_ptr, two bytes a cell. Rectangles and
 * single cells find their place through cell_offset, which rejects whatever lies outside; d_printf
 * checks its own running index instead. The mode and the cursor go through the video BIOS.
 */
#include "ui/text_screen.h"

#include <cstdarg>
#include <cstdio>

#include "platform/text_mode.h"

namespace {

constexpr int D_PRINTF_BUFFER = 100;
constexpr int16_t LAST_ROW = TEXT_ROWS - 1;

// Byte offset of cell (x, y), as the program addressed the text page: row-major, so a
// column past 79 is a cell of the next row. -1 outside the cell memory.
int cell_offset(int x, int y) {
    // Cell (5, 2) is 2 × (160 + 5) = 330, and (80, 0) is 160, the same as (0, 1).
    long offset = 2L * (static_cast<long>(TEXT_COLUMNS) * y + x);
    return offset >= 0 && offset < TEXT_CELL_BYTES ? static_cast<int>(offset) : -1;
}

}  // namespace

void text_mode() { video_bios_set_text_mode(); }

void locate(int16_t x, int16_t y) {
    video_bios_set_cursor(0, static_cast<uint8_t>(y), static_cast<uint8_t>(x));
}

void d_printf(int16_t x, int16_t y, uint8_t attr, const char* format, ...) {
    if (y > LAST_ROW) return;
    char buffer[D_PRINTF_BUFFER];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return;
    // vsnprintf returns the length the whole text would have had, but the buffer holds at most 99
    // characters and the terminator.
    if (length >= D_PRINTF_BUFFER) length = D_PRINTF_BUFFER - 1;
    int cell = TEXT_COLUMNS * y + x;
    for (int i = 0; i < length; ++i, ++cell) {
        int offset = 2 * cell;
        // Text that starts before the first cell loses only its leading characters: at x = −3, y =
        // 0 the fourth one lands in the corner.
        if (offset < 0) continue;
        if (offset >= TEXT_CELL_BYTES) break;  // never past the cell memory
        vid_ptr[offset] = static_cast<uint8_t>(buffer[i]);
        vid_ptr[offset + 1] = attr;
    }
}

void fill_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t ch, uint8_t attr) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            int offset = cell_offset(x, y);
            // A rectangle partly outside the memory is still filled where it lies inside.
            if (offset < 0) continue;
            vid_ptr[offset] = ch;
            vid_ptr[offset + 1] = attr;
        }
    }
}

uint8_t cell_char(int16_t x, int16_t y) {
    int offset = cell_offset(x, y);
    return offset < 0 ? 0 : vid_ptr[offset];
}

uint8_t cell_attr(int16_t x, int16_t y) {
    int offset = cell_offset(x, y);
    return offset < 0 ? 0 : vid_ptr[offset + 1];
}

void set_cell_char(int16_t x, int16_t y, uint8_t ch) {
    int offset = cell_offset(x, y);
    if (offset >= 0) vid_ptr[offset] = ch;
}

void set_cell_attr(int16_t x, int16_t y, uint8_t attr) {
    int offset = cell_offset(x, y);
    if (offset >= 0) vid_ptr[offset + 1] = attr;
}
