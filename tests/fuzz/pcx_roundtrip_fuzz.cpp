// Any row of any width: encoded, then decoded as a PCX reader does, it comes back whole
// (with the zero pad byte of an odd width), and no run crosses the row's end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/pcx_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 32767) return 0;
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    int16_t written = encLine(data, static_cast<int16_t>(size), stream);
    std::fclose(stream);
    if (static_cast<size_t>(written) != length && length <= 32767) __builtin_trap();

    const size_t per_line = size + (size & 1);
    std::vector<uint8_t> row;
    size_t at = 0;
    const auto* code = reinterpret_cast<const uint8_t*>(buffer);
    while (at < length) {
        uint8_t byte = code[at++];
        if ((byte & 0xC0) == 0xC0) {
            if (at >= length || (byte & 0x3F) == 0) __builtin_trap();
            row.insert(row.end(), byte & 0x3F, code[at++]);
        } else {
            row.push_back(byte);
        }
        if (row.size() > per_line) __builtin_trap();
    }
    if (row.size() != per_line) __builtin_trap();
    for (size_t x = 0; x < size; ++x)
        if (row[x] != data[x]) __builtin_trap();
    if ((size & 1) && row[size] != 0) __builtin_trap();
    std::free(buffer);
    return 0;
}
