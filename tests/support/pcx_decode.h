// A plain reader of the PCX files Kelmora writes, for checking them in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes run-length data until `count` bytes came out (or the data ends).
std::vector<unsigned char> pcx_decode_rle(const std::vector<unsigned char>& data, size_t count,
                                          size_t* used = nullptr);

struct PcxImage {
    int width = 0, height = 0, bytes_per_line = 0;
    std::vector<unsigned char> pixels;   // width × height colour indices, rows as decoded
    std::vector<unsigned char> palette;  // 768 bytes
    int rows_present = 0;                // rows actually in the file before the palette
    bool valid = false;
};

// Reads a whole file; rows end where the palette's 769 bytes at the end begin.
PcxImage read_pcx(const std::string& path);

// How many different rows, and columns, the picture has: a view computed too coarsely
// repeats them in blocks.
int distinct_rows(const PcxImage& image);
int distinct_columns(const PcxImage& image);
