/*
 * Checks how the colour registers are rotated and how a random palette file is chosen, loaded and
 * repeated over them. Every test starts from registers with known, distinct colours and reads the
 * outcome back through dac_register() and the program state. The random-palette tests write their
 * own .map files and change the current folder or the data folders, so the machine's own palettes
 * play no part.
 */
#include "palette/palette_cycle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

#include "state/program_state.h"
#include "support/program_layers.h"
#include "palette/palette_files.h"
#include "platform/data_folders.h"
#include "platform/random.h"
#include "platform/vga_dac.h"
#include "support/test_support.h"

namespace {

std::string lines(int count, int offset) {
    std::string text;
    for (int n = 0; n < count; ++n) {
        int v = (n + offset) % 64 * 4;
        text += std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(n % 2 * 4) + "\n";
    }
    return text;
}

class PaletteCycle : public ::testing::Test {
protected:
    void SetUp() override {
        start_program_layers();
        // Red and green together encode the register number, so no two registers start alike, and
        // below 64 red alone is the number.
        for (int n = 0; n < 256; ++n) dac_set_register(n, {static_cast<uint8_t>(n % 64), static_cast<uint8_t>(n / 64), 0});
    }
    void TearDown() override { stop_program_layers(); }
};

TEST_F(PaletteCycle, RotationMovesEachColourOnePlaceEitherWay) {
    auto snapshot = [] {
        std::vector<int> reds;
        // Registers 0 and 6 lie just outside the rotated range and show that its neighbours stay
        // put.
        for (int n = 0; n <= 6; ++n) reds.push_back(dac_register(n).r);
        return reds;
    };
    rotate_palette(1, 5, 1);
    EXPECT_EQ(snapshot(), (std::vector<int>{0, 2, 3, 4, 5, 1, 6}));
    // The first call undoes the rotation above and the second moves one place further, so colour 5
    // arrives in register 1.
    rotate_palette(1, 5, 0);
    rotate_palette(1, 5, 0);
    EXPECT_EQ(snapshot(), (std::vector<int>{0, 5, 1, 2, 3, 4, 6}));
    rotate_palette(3, 3, 1);  // one register, and a reversed range: nothing moves
    rotate_palette(5, 2, 1);
    EXPECT_EQ(snapshot(), (std::vector<int>{0, 5, 1, 2, 3, 4, 6}));
}

TEST_F(PaletteCycle, RangesAreCutToRegistersOneTo255) {
    rotate_palette(0, 400, 1);
    EXPECT_EQ(dac_register(0).r, 0);    // the set's colour never moves
    EXPECT_EQ(dac_register(1).r, 2);
    EXPECT_EQ(dac_register(255).r, 1);  // register 1's colour wrapped to the top
}

TEST_F(PaletteCycle, RandomPaletteRepeatsTheEntriesAfterTheFirst) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    write_file("hundred.map", lines(100, 0));
    rng_seed(1);
    rand_pal();
    EXPECT_STREQ(state().palette_filename, "hundred.map");
    EXPECT_EQ(state().last_color, 255);
    EXPECT_EQ(dac_register(0).r, 0);
    // Registers 1–99 are entries 1–99, 100–198 the same again, 199–255 entries 1–57.
    for (int reg : {1, 99, 100, 198, 199, 255}) {
        // Entry 0 belongs to register 0 alone, so the repeat is 99 long: register 198 gives 197 %
        // 99 + 1 = 99, and register 255 gives 254 % 99 + 1 = 57.
        int entry = (reg - 1) % 99 + 1;
        EXPECT_EQ(dac_register(reg).r, entry % 64) << reg;
    }
}

TEST_F(PaletteCycle, RandomPaletteChoosesAmongTheFilesAndSkipsUselessOnes) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    set_data_folders_for_test("", "");
    rand_pal();  // no file at all, here or in a data folder: nothing changes
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dac_register(7).r, 7);

    write_file("a.map", lines(10, 0));
    write_file("b.map", lines(10, 1));
    write_file("c.map", lines(10, 2));
    std::map<std::string, int> picks;
    rng_seed(12345);
    for (int n = 0; n < 300; ++n) {
        rand_pal();
        ++picks[state().palette_filename];
    }
    ASSERT_EQ(picks.size(), 3u);
    // An even draw gives about 100 picks a file, and the bound of 60 leaves room for chance while
    // still catching a lopsided choice.
    for (const auto& [name, times] : picks) EXPECT_GT(times, 60) << name;

    TempDir lone;
    ScopedCwd in_lone(lone.path());
    write_file("one.map", "4 4 4\n");  // a single entry has nothing to repeat
    dac_set_register(9, {9, 9, 9});
    // The picks above can leave another value here, so 186 is set afresh to show that a useless
    // file does not change it. The file's name is recorded all the same.
    state().last_color = 186;
    rand_pal();
    EXPECT_STREQ(state().palette_filename, "one.map");
    EXPECT_EQ(dac_register(9).r, 9);
    EXPECT_EQ(state().last_color, 186);
}

// With no palette in the current folder, the `r` key draws from the first data folder
// that has some: the user's before the installed one.
TEST_F(PaletteCycle, RandomPaletteComesFromTheDataFolderWhenTheCurrentOneHasNone) {
    TempDir here, user, installed;
    ScopedCwd cwd(here.path());
    write_file(here.file("notes.txt"), "no palettes here");
    std::string user_data = user.file("kelmora");
    // The user's folder is the kelmora folder under XDG_DATA_HOME. It exists but is still empty at
    // the first draw, so the search has to go on to the installed folder.
    ASSERT_EQ(mkdir(user_data.c_str(), 0755), 0);
    write_file(installed.file("only.map"), lines(10, 3));
    set_data_folders_for_test(installed.path(), "");
    setenv("XDG_DATA_HOME", user.path().c_str(), 1);
    rand_pal();
    EXPECT_STREQ(state().palette_filename, "only.map");
    EXPECT_EQ(dac_register(1).r, 4);  // entry 1 of lines(10, 3)

    write_file(user_data + "/mine.map", lines(10, 5));
    rand_pal();
    EXPECT_STREQ(state().palette_filename, "mine.map");
    EXPECT_EQ(dac_register(1).r, 6);
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
