// The DOS services the program leans on: directory search, text-mode reads, DOS names,
// the DAC's ports, the console's character set and the random generator.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/random.h"
#include "platform/text_file.h"
#include "platform/vga_dac.h"
#include "support/test_support.h"

namespace {

TEST(DirSearch, PlainFilesMatchingWithoutCaseInNameOrder) {
    TempDir dir;
    for (const char* name : {"b.map", "A.MAP", "c.Map", "notes.txt"}) write_file(dir.file(name), "x");
    mkdir(dir.file("dir.map").c_str(), 0700);
    DirSearch search;
    std::vector<std::string> found;
    for (int r = find_first((dir.path() + "/*.map").c_str(), search); r == 0; r = find_next(search)) {
        found.push_back(search.name);
        EXPECT_EQ(search.path, dir.file(search.name));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"A.MAP", "b.map", "c.Map"}));
    EXPECT_NE(find_first((dir.path() + "/*.pcx").c_str(), search), 0);
    EXPECT_NE(find_first("/no/such/folder/*", search), 0);
    // A backslash separates folders, as in DOS names.
    std::string dos = dir.path() + "\\?.MAP";
    EXPECT_EQ(find_first(dos.c_str(), search), 0);
}

TEST(DirSearch, Wildcards) {
    EXPECT_TRUE(wildcard_match("*.par", "ZOOM.PAR"));
    EXPECT_TRUE(wildcard_match("z?0*.pcx", "zz0001.pcx"));
    EXPECT_TRUE(wildcard_match("*", "anything"));
    EXPECT_FALSE(wildcard_match("*.par", "zoom.par.bak"));
    EXPECT_FALSE(wildcard_match("?.par", "ab.par"));
    EXPECT_TRUE(wildcard_match("a*b*c", "aXXbYYbc"));
}

TEST(TextFile, DosTextModeAndCaseInsensitiveNames) {
    TempDir dir;
    write_file(dir.file("Mixed.TXT"), "one\r\ntwo\rthree\n\x1Ahidden\n");
    TextFile* file = text_open(dir.file("mixed.txt"));
    ASSERT_NE(file, nullptr);
    char line[80];
    ASSERT_NE(text_gets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(text_gets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "two\rthree\n");  // a lone carriage return stays
    EXPECT_EQ(text_gets(line, sizeof line, file), nullptr);
    EXPECT_TRUE(file->eof);
    text_close(file);
    EXPECT_TRUE(dos_file_exists(dir.file("MIXED.txt")));
    EXPECT_FALSE(dos_file_exists(dir.file("other.txt")));
    EXPECT_EQ(text_open(dir.file("other.txt")), nullptr);
}

TEST(TextFile, ScanningThreeIntegersAsTheRuntimeDoes) {
    TempDir dir;
    write_file(dir.file("p"), "1 2 3\n\n-4\t+5 6   \n7 x 9\n");
    TextFile* file = text_open(dir.file("p"));
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(text_scan_three_ints(file, a, b, c), 3);
    EXPECT_EQ(text_scan_three_ints(file, a, b, c), 3);
    EXPECT_EQ(a, -4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(text_scan_three_ints(file, a, b, c), 1);
    text_close(file);
}

// The file is read through a buffer of a few KiB: a CR LF, a Ctrl-Z or a number that
// straddles its edge must read as they would from a file held whole.
TEST(TextFile, ReadsAcrossItsBufferAsFromAWholeFile) {
    // The first CR LF has its CR as the buffer's last byte and its LF as the next one's first.
    const std::string raw = std::string(TextFile::CHUNK - 1, 'x') + "\r\n" + std::string(9000, 'y') + "\r\n" +
                            std::string(12000, 'z') + "\r\nend\n\x1A" + "after";
    std::string cooked = raw.substr(0, raw.find('\x1A'));
    for (size_t at = cooked.find("\r\n"); at != std::string::npos; at = cooked.find("\r\n", at)) cooked.erase(at, 1);
    TempDir dir;
    write_file(dir.file("big.txt"), raw);
    for (TextFile* file : {text_open(dir.file("big.txt")), text_from_bytes(raw)}) {
        ASSERT_NE(file, nullptr);
        std::string read;
        char line[80];
        while (text_gets(line, sizeof line, file)) read += line;
        EXPECT_EQ(read.size(), cooked.size());
        EXPECT_TRUE(read == cooked);
        EXPECT_TRUE(file->eof);
        text_close(file);
    }

    // A number of any length: leading zeros and digits past the range take no memory.
    TextFile* numbers = text_from_bytes(std::string(10000, '0') + "7 -" + std::string(5000, '9') + " 12\n");
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(text_scan_three_ints(numbers, a, b, c), 3);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -2147483647 - 1);
    EXPECT_EQ(c, 12);
    text_close(numbers);
}

TEST(VgaDac, PortsAutoIncrementAndExpandToEightBits) {
    dac_reset();
    port_out(DAC_WRITE_INDEX, 254);
    for (uint8_t v : {1, 2, 3, 4, 5, 70}) port_out(DAC_DATA, v);  // 70 keeps its low 6 bits
    EXPECT_EQ(dac_register(254).b, 3);
    EXPECT_EQ(dac_register(255).b, 70 & 0x3F);
    port_out(DAC_READ_INDEX, 254);
    std::vector<int> read;
    for (int n = 0; n < 6; ++n) read.push_back(port_in(DAC_DATA));
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (int c = 0; c < 64; ++c) EXPECT_EQ(dac_expand(static_cast<uint8_t>(c)), (c * 255 + 31) / 63) << c;
}

TEST(Console, CodePage437AsUtf8) {
    EXPECT_STREQ(cp437_to_utf8(0xDB), "█");
    EXPECT_STREQ(cp437_to_utf8(0xC4), "─");
    EXPECT_STREQ(cp437_to_utf8(0xB3), "│");
    EXPECT_STREQ(cp437_to_utf8('A'), "A");
    std::string out = capture_output([] { con_printf("[%c%c]", 0xDB, 0xB0); });
    EXPECT_EQ(out, "[█░]");
}

TEST(Random, RangeAndSeeding) {
    rng_seed(7);
    std::vector<int> first;
    std::set<int> seen;
    for (int n = 0; n < 1000; ++n) {
        int v = rng_next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RAND_LIMIT);
        if (n < 5) first.push_back(v);
        seen.insert(v % 3);
    }
    EXPECT_EQ(seen.size(), 3u);
    rng_seed(7);
    for (int v : first) EXPECT_EQ(rng_next(), v);
}

}  // namespace
