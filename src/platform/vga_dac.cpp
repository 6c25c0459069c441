/*
 * Bytes for the data port land one component at a time in a single shared Dac, at a position the
 * index ports select. Reading keeps its own position, so interleaved reads and writes do not
 * disturb each other. dac_register and dac_set_register bypass both positions. Port data, direct
 * sets and resets all pass through count_write, even when the value stays the same.
 */
#include "platform/vga_dac.h"

#include "platform/poll_changes.h"

namespace {

struct Dac {
    DacColour registers[256] = {};
    uint8_t write_index = 0;
    uint8_t read_index = 0;
    int write_component = 0;  // which of r, g, b the next data write fills
    int read_component = 0;
};

Dac g_dac;

// Every write to a DAC register: the screen may show new colours.
void count_write() {
    ++vga_dac_detail::writes;
    poll_changes_note();
}

uint8_t& component(DacColour& colour, int which) {
    return which == 0 ? colour.r : which == 1 ? colour.g : colour.b;
}

// Adding 31, half the divisor, rounds to nearest: 32 gives 8191 / 63 = 130, where plain truncation
// gives 129.
constexpr uint8_t expand(uint8_t c) { return static_cast<uint8_t>((c * 255 + 31) / 63); }

struct ExpandTable {
    uint8_t values[64];
    constexpr ExpandTable() : values() {
        for (int c = 0; c < 64; ++c) values[c] = expand(static_cast<uint8_t>(c));
    }
};
constexpr ExpandTable EXPAND_TABLE;
static_assert(EXPAND_TABLE.values[0] == 0 && EXPAND_TABLE.values[63] == 255, "full range");

}  // namespace

void port_out(uint16_t port, uint8_t value) {
    switch (port) {
        case DAC_WRITE_INDEX:
            g_dac.write_index = value;
            // A new index restarts at red; components already written to an unfinished register
            // stay.
            g_dac.write_component = 0;
            break;
        case DAC_READ_INDEX:
            g_dac.read_index = value;
            g_dac.read_component = 0;
            break;
        case DAC_DATA:
            count_write();
            component(g_dac.registers[g_dac.write_index], g_dac.write_component) = value & 0x3F;
            if (++g_dac.write_component == 3) {
                g_dac.write_component = 0;
                // The uint8_t wraps from 255 to 0, so the index cannot leave the array.
                ++g_dac.write_index;
            }
            break;
        default:
            break;
    }
}

uint8_t port_in(uint16_t port) {
    if (port != DAC_DATA) return 0xFF;
    uint8_t value = component(g_dac.registers[g_dac.read_index], g_dac.read_component);
    if (++g_dac.read_component == 3) {
        g_dac.read_component = 0;
        ++g_dac.read_index;
    }
    return value;
}

DacColour dac_register(int index) { return g_dac.registers[index & 0xFF]; }
void dac_set_register(int index, DacColour colour) {
    count_write();
    g_dac.registers[index & 0xFF] = {static_cast<uint8_t>(colour.r & 0x3F),
                                     static_cast<uint8_t>(colour.g & 0x3F),
                                     static_cast<uint8_t>(colour.b & 0x3F)};
}
void dac_reset() {
    count_write();
    g_dac = Dac{};
}

// The mask keeps the lookup inside the 64 entries: 64 reads entry 0.
uint8_t dac_expand(uint8_t six_bit) { return EXPAND_TABLE.values[six_bit & 0x3F]; }
