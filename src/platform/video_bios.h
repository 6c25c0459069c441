// The video BIOS behind interrupt 10h, as far as graphics go: the BIOS mode set and
// query (text mode 3, the VGA's 320 × 200 mode 13h) and the VESA BIOS Extensions 2.0
// of a 4 MiB SuperVGA card with the five standard 256-colour modes. The text-mode
// cells and the cursor belong to the text screen.
#pragma once

#include <cstdint>

struct BiosRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0, ds = 0;
};

// Controller information (VBE function 4F00h). A block the BIOS fills at ES:DI is
// passed as `block` here: this machine has no real-mode memory to point into.
struct VbeControllerInfo {
    char signature[4];          // "VESA"
    uint16_t version;           // BCD, 0x0200
    uint32_t capabilities;      // bit 0: the DAC can switch to 8 bits (never here)
    uint16_t total_memory;      // in 64 KiB blocks
    uint16_t modes[16];         // the mode numbers, ended by 0xFFFF
};

// Mode information (VBE function 4F01h).
struct VbeModeInfo {
    uint16_t attributes;        // bit 0: supported by this card and monitor
    uint16_t bytes_per_line;
    uint16_t width, height;
    uint8_t bits_per_pixel;
    uint8_t memory_model;       // 4: packed pixel
};

constexpr uint16_t VBE_SUCCESS = 0x004F;
constexpr uint16_t VBE_FAILED = 0x014F;
constexpr uint16_t VBE_NOT_SUPPORTED = 0x024F;
constexpr uint16_t VBE_INVALID_IN_MODE = 0x034F;
constexpr uint16_t VBE_VERSION = 0x0200;

void int10h(BiosRegisters& regs, void* block = nullptr);

// The size of a standard 256-colour VBE mode; false for a number the card does not have.
bool vbe_mode_size(uint16_t mode, int& width, int& height);

// The display start last asked for through function 4F07h, as the BIOS received it.
struct VbeDisplayStart {
    uint16_t x = 0, y = 0;
    long requests = 0;
};
const VbeDisplayStart& vbe_last_display_start();
void vbe_forget_display_start();

// The VBE version the card reports; 0 makes it a card without VESA BIOS (tests).
void vbe_set_bios_version(uint16_t version);
