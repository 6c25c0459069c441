#include "display/display_ops.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "state/program_state.h"
#include "platform/mode_x_kit.h"
#include "platform/timer.h"
#include "platform/vesa_kit.h"

namespace {

unsigned page() { return static_cast<uint16_t>(VisiblePageOffs); }

}  // namespace

bool mode_x() { return state().video_type == 0; }

int16_t screen_size_shortfall() { return mode_x() ? 0 : 1; }

void display_put_pixel(int x, int y, int colour) {
    if (mode_x())
        x_put_pix(x, y, page(), colour);
    else
        putPixel(x, y, colour);
}

void display_put_pixels(int y, const uint16_t* xs, const uint16_t* colours, int count) {
    if (count <= 0) return;  // most rows of a late pass
    if (mode_x())
        x_put_pix_row(y, page(), xs, colours, count);
    else
        putPixels(y, xs, colours, count);
}

void display_put_row(int y, const uint8_t* colours, int count) {
    if (mode_x())
        x_put_row(y, page(), colours, count);
    else
        putRow(y, colours, count);
}

int display_get_pixel(int x, int y) { return mode_x() ? x_get_pix(x, y, page()) : getPixel(x, y); }

void display_fill_rows(int first_row, int end_row, int colour) {
    if (mode_x()) {
        x_rect_fill(0, first_row, state().scr_width, end_row, page(), colour);
        return;
    }
    for (int y = first_row; y < end_row; ++y) line(0, y, maxx, y, colour);
}

void display_fill_rect(int x1, int y1, int x2, int y2, int colour) {
    if (mode_x()) {
        x_rect_fill(x1, y1, x2, y2, page(), colour);
        return;
    }
    if (x2 <= x1) return;
    for (int y = y1; y < y2; ++y) line(x1, y, x2 - 1, y, colour);
}

void display_line(int x1, int y1, int x2, int y2, int colour) {
    if (mode_x())
        x_line(x1, y1, x2, y2, colour, page());
    else
        line(x1, y1, x2, y2, colour);
}

void display_print(int x, int y, int colour, const char* format, ...) {
    char text[100];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (mode_x())
        x_printf(x, y, page(), colour, "%s", text);
    else
        writeText(x, y, text, colour);
}

int display_text_width(const char* text) {
    if (mode_x()) return x_text_width(text);
    return static_cast<int>(std::strlen(text)) * VESA_CHAR_WIDTH;
}

std::vector<std::string> display_lay_out(const std::vector<std::string>& pieces, int width) {
    auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces) {
        const std::string longer = line + piece;
        if (!line.empty() && display_text_width(trimmed(longer).c_str()) > width) {
            lines.push_back(trimmed(line));
            line = piece;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(trimmed(line));
    return lines;
}

void display_clear() {
    if (mode_x())
        x_rect_fill(0, 0, ScrnPhysicalPixelWidth, ScrnPhysicalHeight, page(), 0);
    else
        clear();
}

void display_wait_frame() {
    if (mode_x())
        x_wait_vsync();
    else
        delay_ms(VESA_FRAME_DELAY_MS);
}
