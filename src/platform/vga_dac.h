// The VGA DAC: 256 colour registers of three 6-bit components behind three ports,
// 0x3C7 (read index), 0x3C8 (write index) and 0x3C9 (data), with the auto-increment of
// the real card: after the third component of a register the index moves on.
#pragma once

#include <cstdint>

constexpr uint16_t DAC_READ_INDEX = 0x3C7;
constexpr uint16_t DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t DAC_DATA = 0x3C9;

void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

struct DacColour {
    uint8_t r, g, b;
};

// Direct look at a register, for presenting the screen and for tests.
DacColour dac_register(int index);
void dac_set_register(int index, DacColour colour);
void dac_reset();
// Register writes so far: unchanged while no register is written, so that a presenter
// polled often looks at the 256 registers only after a write. Inline: it is read at
// every keyboard poll that follows a change (a render: every row drawn).
namespace vga_dac_detail {
inline uint64_t writes = 0;  // never reset, so that a presenter never takes a new DAC for one it showed
}  // namespace vga_dac_detail
inline uint64_t dac_writes() { return vga_dac_detail::writes; }

// 6-bit DAC component to 8 bits, as the display shows it.
uint8_t dac_expand(uint8_t six_bit);
