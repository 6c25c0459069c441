#include "platform/video_bios.h"

#include <cstring>

#include "platform/graphics_screen.h"
#include "platform/video_memory.h"

namespace {

struct VbeMode {
    uint16_t number;
    int width, height;
};

// The five 256-colour modes of the VBE standard.
constexpr VbeMode VBE_MODES[] = {
    {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024},
};

// The CRT controller's limit on a logical line, and the step it grows in.
constexpr int64_t MAX_LINE_BYTES = 16384;
constexpr int64_t LINE_ALIGN = 8;

constexpr uint8_t TEXT_MODE = 0x03;
constexpr uint8_t VGA_256_MODE = 0x13;

// What the video BIOS remembers: the last display start asked for, the VBE version it
// reports, and the display start it holds.
struct VideoBios {
    VbeDisplayStart display_start;
    uint16_t version = VBE_VERSION;
    uint16_t start_x = 0, start_y = 0;
};
VideoBios g_bios;

void set_bios_mode(uint8_t mode) {
    if (mode == TEXT_MODE) {
        screen_set_text();
    } else if (mode == VGA_256_MODE) {
        screen_set_graphics(FAMILY_VGA, VGA_256_MODE, 320, 200, 320);
    } else {
        return;  // a mode this card leaves alone
    }
    g_bios.start_x = g_bios.start_y = 0;
}

// Function 0Fh reports the VGA mode under a tweaked or SuperVGA one as 13h.
uint16_t bios_mode() { return screen_mode().graphics ? VGA_256_MODE : TEXT_MODE; }
uint16_t vbe_mode() {
    const ScreenMode& mode = screen_mode();
    if (!mode.graphics) return TEXT_MODE;
    return mode.family == FAMILY_VESA ? static_cast<uint16_t>(mode.mode_number) : VGA_256_MODE;
}

bool in_vbe_mode() { return screen_mode().graphics && screen_mode().family == FAMILY_VESA; }

void controller_info(BiosRegisters& r, void* block) {
    if (g_bios.version == 0) return;  // no VESA BIOS: the call falls through untouched
    if (!block) {
        r.ax = VBE_FAILED;
        return;
    }
    VbeControllerInfo info{};
    std::memcpy(info.signature, "VESA", 4);
    info.version = g_bios.version;
    info.capabilities = 0;
    info.total_memory = static_cast<uint16_t>(VIDEO_MEMORY_BYTES / 65536);
    size_t n = 0;
    for (const VbeMode& mode : VBE_MODES) info.modes[n++] = mode.number;
    info.modes[n] = 0xFFFF;
    std::memcpy(block, &info, sizeof info);
    r.ax = VBE_SUCCESS;
}

void mode_info(BiosRegisters& r, void* block) {
    int width, height;
    if (!block || !vbe_mode_size(r.cx & 0x01FF, width, height)) {
        r.ax = VBE_FAILED;
        return;
    }
    VbeModeInfo info{};
    info.attributes = 0x009B;  // supported, colour, graphics, windowed and linear
    info.bytes_per_line = static_cast<uint16_t>(width);
    info.width = static_cast<uint16_t>(width);
    info.height = static_cast<uint16_t>(height);
    info.bits_per_pixel = 8;
    info.memory_model = 4;
    std::memcpy(block, &info, sizeof info);
    r.ax = VBE_SUCCESS;
}

void set_vbe_mode(BiosRegisters& r) {
    uint16_t number = r.bx & 0x01FF;  // bit 14 (linear buffer) changes nothing here
    if (number < 0x100) {
        if (number != TEXT_MODE && number != VGA_256_MODE) {
            r.ax = VBE_FAILED;
            return;
        }
        set_bios_mode(static_cast<uint8_t>(number));
        r.ax = VBE_SUCCESS;
        return;
    }
    int width, height;
    if (!vbe_mode_size(number, width, height)) {
        r.ax = VBE_FAILED;
        return;
    }
    // The mode is set even when no window can show it; the caller asks why.
    screen_set_graphics(FAMILY_VESA, number, width, height, width);
    g_bios.start_x = g_bios.start_y = 0;
    r.ax = VBE_SUCCESS;
}

void report_line(BiosRegisters& r, int64_t line_bytes) {
    r.bx = static_cast<uint16_t>(line_bytes);
    r.cx = static_cast<uint16_t>(line_bytes);  // one byte per pixel
    int64_t lines = VIDEO_MEMORY_BYTES / line_bytes;
    r.dx = static_cast<uint16_t>(lines > 0xFFFF ? 0xFFFF : lines);
}

// Function 4F06h: the logical scan line, granted in steps of 8 bytes, never narrower
// than the screen, and only while the screen's rows still fit in video memory. A
// refused request reports the line in force, so that a caller that does not look at
// AX keeps a layout that works.
void scan_line_length(BiosRegisters& r) {
    if (!in_vbe_mode()) {
        r.ax = VBE_INVALID_IN_MODE;
        return;
    }
    const ScreenMode& mode = screen_mode();
    const int64_t current = mode.line_bytes;
    const uint8_t subfunction = r.bx & 0xFF;
    int64_t wanted;
    switch (subfunction) {
        case 0x00:
        case 0x02: wanted = r.cx; break;
        case 0x01:
            report_line(r, current);
            r.ax = VBE_SUCCESS;
            return;
        case 0x03: {
            int64_t max = VIDEO_MEMORY_BYTES / mode.height;
            max = (max < MAX_LINE_BYTES ? max : MAX_LINE_BYTES) / LINE_ALIGN * LINE_ALIGN;
            report_line(r, max);
            r.ax = VBE_SUCCESS;
            return;
        }
        default: r.ax = VBE_FAILED; return;
    }
    int64_t granted = (wanted + LINE_ALIGN - 1) / LINE_ALIGN * LINE_ALIGN;
    if (granted < mode.width) granted = mode.width;
    if (granted > MAX_LINE_BYTES || granted * mode.height > VIDEO_MEMORY_BYTES) {
        report_line(r, current);
        r.ax = VBE_NOT_SUPPORTED;
        return;
    }
    screen_set_line_bytes(granted);
    screen_set_start(static_cast<int64_t>(g_bios.start_y) * granted + g_bios.start_x);
    report_line(r, granted);
    r.ax = VBE_SUCCESS;
}

// Function 4F07h: the pixel of video memory shown at the top-left corner.
void display_start(BiosRegisters& r) {
    if (!in_vbe_mode()) {
        r.ax = VBE_INVALID_IN_MODE;
        return;
    }
    const uint8_t subfunction = r.bx & 0xFF;
    if (subfunction == 0x00 || subfunction == 0x80) {
        g_bios.start_x = r.cx;
        g_bios.start_y = r.dx;
        g_bios.display_start.x = r.cx;
        g_bios.display_start.y = r.dx;
        ++g_bios.display_start.requests;
        screen_set_start(static_cast<int64_t>(g_bios.start_y) * screen_mode().line_bytes + g_bios.start_x);
        r.ax = VBE_SUCCESS;
    } else if (subfunction == 0x01) {
        r.bx = 0;
        r.cx = g_bios.start_x;
        r.dx = g_bios.start_y;
        r.ax = VBE_SUCCESS;
    } else {
        r.ax = VBE_FAILED;
    }
}

}  // namespace

void int10h(BiosRegisters& r, void* block) {
    const uint8_t function = r.ax >> 8;
    if (function == 0x00) {
        set_bios_mode(r.ax & 0x7F);
        return;
    }
    if (function == 0x0F) {
        r.ax = static_cast<uint16_t>((80 << 8) | bios_mode());
        r.bx &= 0x00FF;  // page 0
        return;
    }
    if (function != 0x4F) return;
    switch (r.ax & 0xFF) {
        case 0x00: controller_info(r, block); break;
        case 0x01: mode_info(r, block); break;
        case 0x02: set_vbe_mode(r); break;
        case 0x03:
            r.bx = vbe_mode();
            r.ax = VBE_SUCCESS;
            break;
        case 0x06: scan_line_length(r); break;
        case 0x07: display_start(r); break;
        default: break;  // not a function of this BIOS: AL stays as it was, not 4Fh
    }
}

bool vbe_mode_size(uint16_t mode, int& width, int& height) {
    for (const VbeMode& m : VBE_MODES) {
        if (m.number == mode) {
            width = m.width;
            height = m.height;
            return true;
        }
    }
    return false;
}

const VbeDisplayStart& vbe_last_display_start() { return g_bios.display_start; }
void vbe_forget_display_start() { g_bios.display_start = VbeDisplayStart{}; }
void vbe_set_bios_version(uint16_t version) { g_bios.version = version; }
