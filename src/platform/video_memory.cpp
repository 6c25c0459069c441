#include "platform/video_memory.h"

#include <cstring>

#include "platform/poll_changes.h"

namespace {

// Zero from the start, as a static array: no call and no first-use check in front of
// each access (a render writes every row of every pass through here), and pages that
// no mode reaches are never touched.
alignas(64) uint8_t g_memory[VIDEO_MEMORY_BYTES];
uint8_t* memory() { return g_memory; }

// Every write to video memory: the screen has something new to show.
void mark_dirty() {
    video_memory_detail::dirty = true;
    poll_changes_note();
}

bool inside(int64_t address) { return address >= 0 && address < VIDEO_MEMORY_BYTES; }

}  // namespace

uint8_t vmem_read(int64_t address) {
    return inside(address) ? memory()[static_cast<size_t>(address)] : 0;
}

void vmem_write(int64_t address, uint8_t value) {
    if (!inside(address)) return;
    memory()[static_cast<size_t>(address)] = value;
    mark_dirty();
}

void vmem_write_scattered(int64_t base, const uint16_t* offsets, const uint16_t* values, int count) {
    if (count <= 0) return;
    uint8_t* bytes = memory();
    // A row of a render comes here whole: when every offset a uint16_t can hold lands
    // inside, no pixel needs its own check.
    if (base >= 0 && base + UINT16_MAX < VIDEO_MEMORY_BYTES) {
        uint8_t* const row = bytes + base;
        for (int k = 0; k < count; ++k) row[offsets[k]] = static_cast<uint8_t>(values[k]);
        mark_dirty();
        return;
    }
    for (int k = 0; k < count; ++k) {
        const int64_t address = base + offsets[k];
        if (inside(address)) bytes[address] = static_cast<uint8_t>(values[k]);
    }
    mark_dirty();
}

void vmem_write_run(int64_t address, const uint8_t* bytes, int64_t count) {
    const int64_t first = address < 0 ? 0 : address;
    int64_t end = address + count;
    if (end > VIDEO_MEMORY_BYTES) end = VIDEO_MEMORY_BYTES;
    if (end <= first) return;
    std::memcpy(memory() + first, bytes + (first - address), static_cast<size_t>(end - first));
    mark_dirty();
}

void vmem_fill(int64_t address, int64_t count, uint8_t value) {
    int64_t first = address < 0 ? 0 : address;
    int64_t end = address + count;
    if (end > VIDEO_MEMORY_BYTES) end = VIDEO_MEMORY_BYTES;
    if (end <= first) return;
    std::memset(memory() + first, value, static_cast<size_t>(end - first));
    mark_dirty();
}

void vmem_clear() { vmem_fill(0, VIDEO_MEMORY_BYTES, 0); }

const uint8_t* vmem_data() { return memory(); }

void vmem_mark_dirty() { mark_dirty(); }
