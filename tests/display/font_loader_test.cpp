/*
 * Checks which frac2.fnt load_font picks and what x_printf then draws with it, and checks the font
 * in data/ byte by byte. The FontLoader tests place small generated fonts in the folders to be
 * searched, call load_font and read the result from state().newfnt, where a byte of the header
 * tells the copies apart. A screen mode must be set before text is drawn, and the loaded font is
 * freed between loads and at the end. The last test reads the file directly and needs no screen.
 */
#include "display/font_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "platform/headless_fixture.h"
#include "platform/data_folders.h"
#include "platform/mode_x_kit.h"
#include "support/test_support.h"

namespace {

// Each test runs with an empty scratch folder as its current folder, so a font is found there only
// if the test wrote one.
class FontLoader : public HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        x_set_mode(0, 320);
    }
    void TearDown() override {
        // The loaded font is a block for std::free, and free accepts the null left by a failed
        // load. Clearing the pointer keeps the shared state from holding a freed block.
        std::free(state().newfnt);
        state().newfnt = nullptr;
        cwd_.reset();
        HeadlessScreen::TearDown();
    }
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
};

// Builds a font of 4 header bytes and 4096 glyph bytes. Byte 2 holds the height and byte 3 the
// width. As all glyph bytes are equal, each character gets the same shape, whichever one is
// printed.
std::string font_file(unsigned char height, unsigned char width, unsigned char glyph_byte) {
    std::string data(4100, '\0');
    data[0] = 0;
    data[2] = static_cast<char>(height);
    data[3] = static_cast<char>(width);
    for (size_t n = 4; n < data.size(); ++n) data[n] = static_cast<char>(glyph_byte);
    return data;
}

TEST_F(FontLoader, CurrentDirectoryComesFirst) {
    write_file(dir_.file("frac2.fnt"), font_file(2, 3, 0x01));  // each glyph: one column
    load_font();
    ASSERT_NE(state().newfnt, nullptr);
    EXPECT_EQ(state().newfnt[3], 3);
    // Two characters of width 3 advance 6 pixels. Glyph byte 0x01 lights only the leftmost column,
    // and a height of 2 leaves row 2 empty.
    EXPECT_EQ(x_printf(0, 0, 0, 255, "ab"), 6);
    EXPECT_EQ(x_get_pix(0, 1, 0), 255);
    EXPECT_EQ(x_get_pix(1, 1, 0), 0);
    EXPECT_EQ(x_get_pix(0, 2, 0), 0);
}

TEST_F(FontLoader, NameIsFoundWithoutRegardToCase) {
    write_file(dir_.file("FRAC2.FNT"), font_file(2, 4, 0x01));
    load_font();
    ASSERT_NE(state().newfnt, nullptr);
    EXPECT_EQ(state().newfnt[3], 4);
}

TEST_F(FontLoader, FallsBackToTheDataFolder) {
    load_font();
    ASSERT_NE(state().newfnt, nullptr);
    EXPECT_EQ(state().newfnt[2], 14);
    EXPECT_GT(x_printf(0, 0, 0, 255, "Scene: (-2.0, 2.0)"), 0);
}

// Past the current folder: $XDG_DATA_HOME/kelmora, then the installed share folder,
// then the source tree's data/.
TEST_F(FontLoader, DataFoldersAreSearchedInOrder) {
    // Each copy has its own width (5 built, 6 installed, 7 user), so newfnt[3] tells which folder
    // won.
    TempDir user, installed, built;
    ASSERT_EQ(mkdir(user.file("kelmora").c_str(), 0755), 0);
    write_file(built.file("frac2.fnt"), font_file(2, 5, 0x01));
    write_file(installed.file("frac2.fnt"), font_file(2, 6, 0x01));
    set_data_folders_for_test(installed.path(), built.path());
    setenv("XDG_DATA_HOME", user.path().c_str(), 1);
    load_font();
    ASSERT_NE(state().newfnt, nullptr);
    EXPECT_EQ(state().newfnt[3], 6);

    write_file(user.file("kelmora/frac2.fnt"), font_file(2, 7, 0x01));
    // The pointer still holds the freed block when load_font runs, so load_font must neither read
    // nor free the old font.
    std::free(state().newfnt);
    load_font();
    ASSERT_NE(state().newfnt, nullptr);
    EXPECT_EQ(state().newfnt[3], 7);

    set_data_folders_for_test("", built.path());
    unsetenv("XDG_DATA_HOME");
    std::free(state().newfnt);
    load_font();
    ASSERT_NE(state().newfnt, nullptr);
    EXPECT_EQ(state().newfnt[3], 5);
}

TEST_F(FontLoader, ShortFileLeavesTheScreenWithoutText) {
    // One byte short of the 4100 a whole font has.
    write_file(dir_.file("frac2.fnt"), font_file(8, 8, 0xFF).substr(0, 4099));
    load_font();
    EXPECT_EQ(state().newfnt, nullptr);
    EXPECT_EQ(x_printf(0, 0, 0, 255, "text"), 0);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(x_get_pix(x, 0, 0), 0);
}

// The font Kelmora ships: the layout, at most 14 rows (the viewer's lines are 14 rows
// apart), a glyph for every printable ASCII character, distinct glyphs throughout.
TEST(ShippedFont, Frac2IsWholeAndCoversPrintableAscii) {
    std::string data = read_file(std::string(KELMORA_SOURCE_DIR) + "/data/frac2.fnt");
    ASSERT_EQ(data.size(), 4100u);
    const int first = static_cast<unsigned char>(data[0]);
    const int height = static_cast<unsigned char>(data[2]);
    const int width = static_cast<unsigned char>(data[3]);
    EXPECT_LE(height, 14);
    EXPECT_GE(height, 8);
    EXPECT_LE(width, 8);
    // A width of 0 marks a proportional font: each glyph's rows are followed by one byte with its
    // advance, so 14 rows take 15 bytes.
    const int glyph = height + (width == 0 ? 1 : 0);
    std::set<std::string> shapes;
    for (int c = 33; c < 127; ++c) {
        ASSERT_GE(c, first);
        size_t offset = 4 + static_cast<size_t>(c - first) * glyph;
        ASSERT_LE(offset + glyph, data.size()) << char(c);
        std::string rows = data.substr(offset, height);
        EXPECT_NE(rows, std::string(height, '\0')) << "no ink in " << char(c);
        shapes.insert(rows);
        if (width == 0) {
            int advance = static_cast<unsigned char>(data[offset + height]);
            EXPECT_GE(advance, 2) << char(c);
            EXPECT_LE(advance, 9) << char(c);
        }
    }
    EXPECT_EQ(shapes.size(), 94u);
    if (width == 0) {
        // The space has no ink and is left out of the loop above, but it must still move the pen.
        EXPECT_GT(static_cast<unsigned char>(data[4 + (' ' - first) * glyph + height]), 0);
    }
}

}  // namespace
