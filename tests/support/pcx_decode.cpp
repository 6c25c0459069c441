#include "support/pcx_decode.h"

#include <set>

#include "support/test_support.h"

std::vector<unsigned char> pcx_decode_rle(const std::vector<unsigned char>& data, size_t count, size_t* used) {
    std::vector<unsigned char> out;
    size_t at = 0;
    while (out.size() < count && at < data.size()) {
        unsigned char byte = data[at++];
        if ((byte & 0xC0) == 0xC0) {
            if (at >= data.size()) break;
            unsigned char value = data[at++];
            out.insert(out.end(), byte & 0x3F, value);
        } else {
            out.push_back(byte);
        }
    }
    if (used) *used = at;
    return out;
}

PcxImage read_pcx(const std::string& path) {
    std::string text = read_file(path);
    std::vector<unsigned char> bytes(text.begin(), text.end());
    PcxImage image;
    if (bytes.size() < 128 + 769) return image;
    auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    image.width = word(8) + 1;
    image.height = word(10) + 1;
    image.bytes_per_line = word(66);
    image.palette.assign(bytes.end() - 768, bytes.end());
    std::vector<unsigned char> data(bytes.begin() + 128, bytes.end() - 769);
    size_t at = 0;
    while (at < data.size() && image.rows_present < image.height) {
        size_t used = 0;
        std::vector<unsigned char> rest(data.begin() + static_cast<long>(at), data.end());
        std::vector<unsigned char> row = pcx_decode_rle(rest, static_cast<size_t>(image.bytes_per_line), &used);
        if (row.size() != static_cast<size_t>(image.bytes_per_line)) return image;
        image.pixels.insert(image.pixels.end(), row.begin(), row.begin() + image.width);
        at += used;
        ++image.rows_present;
    }
    image.valid = at == data.size() && bytes[bytes.size() - 769] == 0x0C;
    return image;
}

int distinct_rows(const PcxImage& image) {
    std::set<std::vector<unsigned char>> seen;
    for (int y = 0; y < image.height; ++y)
        seen.insert(std::vector<unsigned char>(image.pixels.begin() + y * image.width,
                                               image.pixels.begin() + (y + 1) * image.width));
    return static_cast<int>(seen.size());
}

int distinct_columns(const PcxImage& image) {
    std::set<std::vector<unsigned char>> seen;
    for (int x = 0; x < image.width; ++x) {
        std::vector<unsigned char> column;
        for (int y = 0; y < image.height; ++y) column.push_back(image.pixels[static_cast<size_t>(y * image.width + x)]);
        seen.insert(column);
    }
    return static_cast<int>(seen.size());
}
