/*
 * Checks the two palettes built from one source: initialize_palette() fills the screen's 6-bit
 * registers, and initialize_disk_palette() fills the 8-bit r, g and b tables in the program state.
 * Both read the file named in palette_filename when palette_file_used is set, and fall back to a
 * built-in ramp when that file is of no use. The tests set these two fields, usually through
 * use_file(), then compare single entries and last_color, which shows how many lines were
 * accepted.
 */
#include "palette/palette_files.h"

#include <gtest/gtest.h>

#include <string>

#include "state/program_state.h"
#include "support/program_layers.h"
#include "platform/vga_dac.h"
#include "support/test_support.h"

namespace {

// The component function receives the line number and 0, 1 or 2 for red, green or blue. It is a
// plain function pointer, so a lambda passed here must capture nothing.
std::string palette_lines(int count, int (*component)(int n, int which)) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += std::to_string(component(n, 0)) + " " + std::to_string(component(n, 1)) + " " +
                std::to_string(component(n, 2)) + "\n";
    return text;
}

// Each value is a multiple of 4, so dropping the two low bits loses nothing.
int distinct(int n, int which) { return (n * 4 + which * 40) % 256; }

class Palettes : public ::testing::Test {
protected:
    void SetUp() override {
        start_program_layers();
        init_global_variables();
    }
    void TearDown() override { stop_program_layers(); }
    // Stores the full path, so the current folder does not matter, and sets the flag again, since
    // a failed initialize_palette() clears it.
    void use_file(const std::string& name, const std::string& content) {
        write_file(dir_.file(name), content);
        set_text(state().palette_filename, dir_.file(name).c_str());
        state().palette_file_used = 1;
    }
    TempDir dir_;
};

void expect_dac(int reg, int r, int g, int b) {
    DacColour c = dac_register(reg);
    EXPECT_EQ(c.r, r) << "register " << reg;
    EXPECT_EQ(c.g, g) << "register " << reg;
    EXPECT_EQ(c.b, b) << "register " << reg;
}

void expect_disk(int n, int r, int g, int b) {
    const ProgramState& s = state();
    EXPECT_EQ(s.r[n], r) << "entry " << n;
    EXPECT_EQ(s.g[n], g) << "entry " << n;
    EXPECT_EQ(s.b[n], b) << "entry " << n;
}

TEST_F(Palettes, BuiltInScreenRampRunsThreePeriodsOf62) {
    dac_set_register(187, {1, 2, 3});
    initialize_palette();
    // Green falls by 2 a step from 61 to 1 at register 31, then climbs from 3 to 63 at register
    // 62, and blue is 63 minus green. Three periods of 62 end at register 186.
    for (int reg : {1, 63, 125}) expect_dac(reg, 0, 61, 2);
    for (int reg : {62, 124, 186}) expect_dac(reg, 0, 63, 0);
    expect_dac(31, 0, 1, 62);
    expect_dac(32, 0, 3, 60);
    expect_dac(187, 1, 2, 3);  // beyond the ramp: untouched
    expect_dac(0, 0, 0, 0);
    expect_dac(255, 63, 20, 20);
    expect_dac(254, 60, 60, 60);
    EXPECT_EQ(state().last_color, 186);
}

TEST_F(Palettes, BuiltInDiskRampHasPeriod63) {
    initialize_disk_palette();
    expect_disk(0, 0, 0, 0);
    expect_disk(1, 0, 244, 8);
    expect_disk(31, 0, 4, 248);
    expect_disk(32, 0, 12, 240);
    expect_disk(62, 0, 252, 0);
    // The first 62 entries are four times the screen's values, as 61 * 4 = 244, and entry 63 is an
    // extra step of full green that makes the period one longer. The ramp runs on into a fourth
    // period up to entry 191, and 192 is black.
    expect_disk(63, 0, 255, 0);
    expect_disk(64, 0, 244, 8);
    expect_disk(126, 0, 255, 0);
    expect_disk(189, 0, 255, 0);
    expect_disk(191, 0, 236, 16);
    expect_disk(192, 0, 0, 0);
}

TEST_F(Palettes, A256LineFileOnScreenAndOnDisk) {
    use_file("full.map", palette_lines(256, [](int n, int which) { return which == 0 ? 255 - n : n; }));
    initialize_palette();
    EXPECT_EQ(state().last_color, 255);
    expect_dac(0, 0, 0, 0);  // the fixed colours win over the file
    expect_dac(1, 254 >> 2, 0, 0);
    expect_dac(100, 155 >> 2, 25, 25);
    expect_dac(254, 60, 60, 60);
    expect_dac(255, 63, 20, 20);

    initialize_disk_palette();
    expect_disk(0, 252, 0, 0);  // the file's first line, low bits cleared
    expect_disk(255, 0, 252, 252);
}

TEST_F(Palettes, ShortLongAndUntidyFiles) {
    dac_set_register(150, {9, 9, 9});
    use_file("short.map", palette_lines(100, distinct));
    initialize_palette();
    EXPECT_EQ(state().last_color, 99);
    expect_dac(150, 9, 9, 9);  // registers past the file keep what they held

    use_file("long.map", palette_lines(300, distinct));
    initialize_palette();
    // Lines beyond the 256 registers do not count, so last_color stops at 255 and not at 299.
    EXPECT_EQ(state().last_color, 255);

    // No line end on the last line, blank lines after: one entry per line.
    use_file("untidy.map", "10 20 30\r\n40 50 60\n\n\n   \n70 80 90");
    initialize_palette();
    EXPECT_EQ(state().last_color, 2);
    expect_dac(2, 70 >> 2, 80 >> 2, 90 >> 2);

    // Reading stops at the first line that is not three integers.
    use_file("garbage.map", "1 2 3\n4 5 6\nseven 8 9\n10 11 12\n");
    initialize_palette();
    EXPECT_EQ(state().last_color, 1);
}

TEST_F(Palettes, ComponentConversions) {
    use_file("odd.map", "255 255 255\n1 2 3\n300 0 0\n");
    initialize_palette();
    expect_dac(1, 0, 0, 0);
    initialize_disk_palette();
    expect_disk(0, 252, 252, 252);
    expect_disk(1, 0, 0, 0);
    // The low bits are cleared before the value is limited: 300 stays 300 and is then cut to 255.
    // Limiting first would give 252.
    expect_disk(2, 255, 0, 0);
    expect_disk(3, 0, 0, 0);
}

TEST_F(Palettes, MissingOrTooSmallFilesFallBackToTheBuiltInPalette) {
    set_text(state().palette_filename, dir_.file("absent.map").c_str());
    state().palette_file_used = 1;
    // A marker value: neither fallback may write last_color, so 99 must survive both calls.
    state().last_color = 99;
    initialize_disk_palette();
    expect_disk(1, 0, 244, 8);
    // The disk palette leaves the flag alone and the screen palette clears it, so the disk call
    // has to come first for this check to mean anything.
    EXPECT_EQ(state().palette_file_used, 1);
    initialize_palette();
    EXPECT_EQ(state().palette_file_used, 0);
    expect_dac(1, 0, 61, 2);
    EXPECT_EQ(state().last_color, 99);

    // One entry is too few to serve as a palette, so the built-in ramp is used although the file
    // reads well.
    use_file("one.map", "10 20 30\n");
    initialize_disk_palette();
    expect_disk(1, 0, 244, 8);
    EXPECT_EQ(state().last_color, 99);
}

TEST_F(Palettes, AFileFoundButUnreadableCountsAsNoFile) {
    // /proc/self/mem is listed as a plain file, and reading it from its start fails.
    set_text(state().palette_filename, "/proc/self/mem");
    state().palette_file_used = 1;
    state().last_color = 77;
    initialize_disk_palette();
    expect_disk(1, 0, 244, 8);
    initialize_palette();
    EXPECT_EQ(state().palette_file_used, 0);
    expect_dac(1, 0, 61, 2);
    EXPECT_EQ(state().last_color, 77);
}

TEST_F(Palettes, WildcardsTakeTheFirstMatchAndNamesIgnoreCase) {
    // The file that sorts second is written first, so the order of creation cannot pass for name
    // order. Their different lengths tell them apart: a last_color of 19 means the 20 lines of
    // a.map.
    write_file(dir_.file("b.map"), palette_lines(10, distinct));
    write_file(dir_.file("a.map"), palette_lines(20, distinct));
    set_text(state().palette_filename, (dir_.path() + "/*.MAP").c_str());
    state().palette_file_used = 1;
    initialize_disk_palette();
    EXPECT_EQ(state().last_color, 19);

    write_file(dir_.file("Upper.Map"), palette_lines(30, distinct));
    set_text(state().palette_filename, (dir_.path() + "/upper.map").c_str());
    initialize_disk_palette();
    EXPECT_EQ(state().last_color, 29);
}

}  // namespace
