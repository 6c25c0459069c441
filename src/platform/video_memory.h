// The display memory of the graphics card: 4 MiB, as a SuperVGA card of the time had,
// addressed as one run of bytes (one colour index per pixel in both families). Every
// access is checked: nothing outside the memory is ever read or written, whatever the
// coordinates a caller computed.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int64_t VIDEO_MEMORY_BYTES = 4 * 1024 * 1024;

// One byte; an address outside the memory reads 0 and ignores the write.
uint8_t vmem_read(int64_t address);
void vmem_write(int64_t address, uint8_t value);
// Bytes at base + offsets[k] (values[k] cut to a byte), k from 0 to count − 1: a row's
// scattered pixels in one call.
void vmem_write_scattered(int64_t base, const uint16_t* offsets, const uint16_t* values, int count);
// count bytes from `bytes` at address on, cut to the memory: a row in one call.
void vmem_write_run(int64_t address, const uint8_t* bytes, int64_t count);
// A run of bytes, cut to the memory.
void vmem_fill(int64_t address, int64_t count, uint8_t value);
void vmem_clear();

// The memory itself, for presenting it (read only).
const uint8_t* vmem_data();

// Set by every write, cleared by the presenter when it has shown the memory. Inline,
// as dac_writes: taken at every keyboard poll that follows a row drawn.
namespace video_memory_detail {
inline bool dirty = true;
}  // namespace video_memory_detail
inline bool vmem_take_dirty() {
    const bool was = video_memory_detail::dirty;
    video_memory_detail::dirty = false;
    return was;
}
void vmem_mark_dirty();
