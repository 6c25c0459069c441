/*
 * Checks the bytes that the PCX writer produces: the header, the run-length coding of single rows,
 * and its reports of failed writes. Rows pass through encLine into a temporary file and are read
 * back, then compared with bytes worked out by hand or decoded again with pcx_decode_rle. Two
 * rules run through the cases: a run holds at most 63 pixels, and a row of odd width gets one zero
 * byte to make it even.
 */
#include "files/pcx_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "state/program_state.h"
#include "support/pcx_decode.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode(const Bytes& row) {
    FILE* file = std::tmpfile();
    int16_t written = encLine(row.data(), static_cast<int16_t>(row.size()), file);
    std::rewind(file);
    Bytes out;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) out.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    // The count is 16-bit and signed, so this helper suits rows that encode to at most 32767
    // bytes.
    EXPECT_EQ(static_cast<size_t>(written), out.size());
    return out;
}

TEST(PcxWriter, HeaderOfA320By200Picture) {
    uint8_t header[PCX_HEADER_SIZE];
    pcx_header(header, 320, 200);
    // Numbers are stored low byte first. The header holds the last column and row, not the size:
    // 0x013F is 319 and 0x00C7 is 199.
    const Bytes start = {0x0A, 0x05, 0x01, 0x08, 0, 0, 0, 0, 0x3F, 0x01, 0xC7, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(header, header + 16), start);
    EXPECT_EQ(Bytes(header + 16, header + 64), Bytes(48, 0));
    const Bytes info = {0x00, 0x01, 0x40, 0x01, 0x01, 0x00, 0x40, 0x01, 0xC8, 0x00};
    EXPECT_EQ(Bytes(header + 64, header + 74), info);
    EXPECT_EQ(Bytes(header + 74, header + 128), Bytes(54, 0));

    pcx_header(header, 321, 7);
    EXPECT_EQ(header[66] | header[67] << 8, 322);  // bytes per line rounded up to even
}

TEST(PcxWriter, RunLengthCases) {
    struct Case {
        const char* what;
        Bytes row;
        Bytes encoded;
    };
    // A code byte is 0xC0 plus the run length. So 320 zeros are five runs of 63 and one of 5, and
    // the pixel left over from 64 equal ones needs a code only if its value is 0xC0 or more.
    const Case cases[] = {
        {"320 zeros", Bytes(320, 0),
         {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xC5, 0}},
        {"63 equal (odd: the pad byte follows)", Bytes(63, 7), {0xFF, 7, 0}},
        {"62 equal", Bytes(62, 7), {0xFE, 7}},
        {"64 equal below 0xC0", Bytes(64, 7), {0xFF, 7, 7}},
        {"64 equal of 0xC8", Bytes(64, 0xC8), {0xFF, 0xC8, 0xC1, 0xC8}},
        {"1 2 2 3", {1, 2, 2, 3}, {0x01, 0xC2, 0x02, 0x03}},
        {"lone 0xC0", {0xC0, 5}, {0xC1, 0xC0, 0x05}},
        {"lone 0xBF", {0xBF, 5}, {0xBF, 0x05}},
        {"odd width pads with 0", {9, 9, 9}, {0xC3, 9, 0}},
        {"odd width, pad joins a run of zeros", {0, 0, 0}, {0xC4, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(encode(c.row), c.encoded) << c.what;
}

TEST(PcxWriter, EveryRowDecodesToBytesPerLine) {
    Bytes row(321);
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>((x * 37) % 256);
    Bytes decoded = pcx_decode_rle(encode(row), 322);
    ASSERT_EQ(decoded.size(), 322u);
    EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + 321), row);
    EXPECT_EQ(decoded[321], 0);
}

// 32767 pixels: the padded length 32768 is past 16 bits. Every pixel here needs a run
// byte of its own, the pad byte does not.
TEST(PcxWriter, TheWidestRowIsWrittenWhole) {
    Bytes row(32767);
    // Neighbours differ and both values need a code, so each pixel takes two bytes: 2 * 32767 + 1
    // pad byte = 65535.
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>(0xC0 + x % 2);
    FILE* file = std::tmpfile();
    encLine(row.data(), static_cast<int16_t>(row.size()), file);
    // The byte count is beyond the int16_t range, so success is read from the stream instead.
    EXPECT_FALSE(std::ferror(file));
    std::rewind(file);
    Bytes out;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) out.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    EXPECT_EQ(out.size(), 65535u);
    size_t used = 0;
    Bytes decoded = pcx_decode_rle(out, 32768, &used);
    ASSERT_EQ(decoded.size(), 32768u);
    EXPECT_EQ(used, out.size());
    EXPECT_EQ(Bytes(decoded.begin(), decoded.end() - 1), row);
    EXPECT_EQ(decoded.back(), 0);
}

TEST(PcxWriter, FailedWritesAreReported) {
    // On Linux this device refuses all writes as if the disk were full.
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);  // no buffer: the first byte already fails
    Bytes row(10, 1);
    EXPECT_EQ(encLine(row.data(), 10, full), 0);
    EXPECT_EQ(encput(5, 1, full), 0);
    // A run of length zero writes nothing and also returns 0.
    EXPECT_EQ(encput(5, 0, full), 0);
    std::fclose(full);
}

}  // namespace
