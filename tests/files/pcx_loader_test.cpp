// PCX pictures shown on the headless screen of both families: what lands in video
// memory and the DAC, how pictures are fitted and the VESA line widened, the walk
// through a wildcard, and the malformed files of tests/data/pcx.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display_ops.h"
#include "display/resolution_table.h"
#include "driver/system.h"
#include "files/pcx_loader.h"
#include "files/pcx_writer.h"
#include "platform/dir_search.h"
#include "platform/headless_fixture.h"
#include "platform/mode_x_kit.h"
#include "platform/vesa_kit.h"
#include "support/test_support.h"

namespace {

using PixelFn = std::function<int(int x, int y)>;

// The palette every written test picture carries: distinct in all three components.
DacColour written_colour(int n) {
    // The 6-bit DAC form of the 8-bit palette that write_kelmora_pcx puts in the state. For n =
    // 100 the 8-bit values 100, 155 and 300 & 255 = 44 become 25, 38 and 11. The formulas here and
    // there must change together.
    return {static_cast<uint8_t>(n >> 2), static_cast<uint8_t>((255 - n) >> 2), static_cast<uint8_t>(((n * 3) & 255) >> 2)};
}

// A picture as Kelmora's own PCX writer writes a disk frame.
void write_kelmora_pcx(const std::string& path, int width, int height, const PixelFn& pixel) {
    // The palette call below takes only the file, so the picture's colours travel through the
    // state's r, g and b. Writing a picture therefore overwrites these arrays; a test that presets
    // them must do so after its last picture is written.
    ProgramState& s = state();
    for (int n = 0; n < 256; ++n) {
        s.r[n] = static_cast<int16_t>(n);
        s.g[n] = static_cast<int16_t>(255 - n);
        s.b[n] = static_cast<int16_t>((n * 3) & 255);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_NE(file, nullptr);
    uint8_t header[PCX_HEADER_SIZE];
    pcx_header(header, static_cast<int16_t>(width), static_cast<int16_t>(height));
    std::fwrite(header, 1, sizeof header, file);
    std::vector<unsigned char> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = static_cast<unsigned char>(pixel(x, y));
        ASSERT_GT(encLine(row.data(), static_cast<int16_t>(width), file), 0);
    }
    ASSERT_TRUE(pcx_write_palette(file));
    ASSERT_EQ(std::fclose(file), 0);
}

// Gives 1 to 251 and never 0, so a drawn pixel cannot be mistaken for cleared memory. Values from
// 192 up also make the writer use a run code for a single pixel. Example: (359, 99) gives 557 %
// 251 + 1 = 56.
int diagonal(int x, int y) { return (x + 2 * y) % 251 + 1; }

bool same(DacColour a, DacColour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Each test works inside its own temporary directory, so pictures, patterns and palette files are
// named without a path. The usual order is to write or copy the files, call show_on, then call
// load_pcx once per picture. The files must exist before show_on, because the search runs there.
class PcxLoader : public HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        init_global_variables();
    }
    void TearDown() override {
        // Tests that loop over several screens shut each one down themselves, so there may be no
        // graphics mode left to end here.
        if (screen_mode().graphics) shutdown_system();
        free_razurev_mem();
        cwd_.reset();
        HeadlessScreen::TearDown();
    }
    // A screen render of width × height that shows the pictures matching `pattern`,
    // as a parameter file with a "loadpic" line leaves the state.
    void show_on(int16_t width, int16_t height, const char* pattern) {
        // The order matters: set_resolution works from the declared size, the search supplies the
        // first file name, and init_system comes last, when the state is complete. Nothing is
        // drawn yet; the first load_pcx call shows the file named in pic_file.
        ProgramState& s = state();
        s.render_mode = 0;
        s.scr_width = width;
        s.scr_height = height;
        s.resolution_declared = 1;
        ASSERT_EQ(set_resolution(), 1);
        s.load_pic = 1;
        set_text(s.pic_wildcard, pattern);
        // A result of 0 means a match. The search state stays in picffblk, from where later loads
        // carry on.
        ASSERT_EQ(find_first(s.pic_wildcard, s.picffblk), 0) << pattern;
        set_text(s.pic_file, s.picffblk.name.c_str());
        capture_output([] { init_system(); });
    }
    static std::string fixture(const char* name) { return std::string(KELMORA_TEST_DATA) + "/pcx/" + name; }
    // The copy lands in the current directory under the same name, so a search pattern can find
    // it.
    void copy_fixture(const char* name) { write_file(name, read_file(fixture(name))); }

    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(PcxLoader, KelmorasOwnPictureFillsAVesaScreenExactly) {
    write_kelmora_pcx("frame.pcx", 640, 480, diagonal);
    show_on(640, 480, "frame.pcx");
    load_pcx();
    ProgramState& s = state();
    EXPECT_EQ(s.xsize, 640);
    EXPECT_EQ(s.ysize, 480);
    EXPECT_EQ(s.invert_vertical, 0);
    EXPECT_EQ(bytesperline, 640);  // not widened
    // Compares the whole screen, so a row that slips by a single byte shows up at its first wrong
    // pixel.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(getPixel(x, y), diagonal(x, y)) << x << "," << y;
    // All 256 registers hold the picture's colours, 0, 254 and 255 included; r, g, b
    // hold them as 6-bit values.
    for (int n : {0, 1, 100, 254, 255}) {
        EXPECT_TRUE(same(dac_register(n), written_colour(n))) << n;
        EXPECT_EQ(s.r[n], written_colour(n).r);
        EXPECT_EQ(s.b[n], written_colour(n).b);
    }
    // The file's pixel (0, 0) is the screen's top-left corner.
    DacColour corner = written_colour(diagonal(0, 0));
    uint32_t expected = static_cast<uint32_t>(dac_expand(corner.r)) << 16 | dac_expand(corner.g) << 8 | dac_expand(corner.b);
    EXPECT_EQ(headless_screenshot()[0], expected);
}

TEST_F(PcxLoader, ModeXShowsTheColumnsThatFitAndCutsTheRest) {
    write_kelmora_pcx("frame.pcx", 640, 480, diagonal);
    show_on(360, 480, "frame.pcx");
    load_pcx();
    ProgramState& s = state();
    // The size stays that of the picture although only 360 of the 640 columns are visible;
    // contrast the height, which is cut when it exceeds the screen.
    EXPECT_EQ(s.xsize, 640);
    EXPECT_EQ(s.ysize, 480);
    EXPECT_EQ(s.invert_vertical, 0);
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 360; ++x) ASSERT_EQ(x_get_pix(x, y, 0), diagonal(x, y)) << x << "," << y;

    // Rows are cut at the screen's edge: the last row's surplus does not spill into
    // the row below a shorter picture.
    write_kelmora_pcx("short.pcx", 640, 100, diagonal);
    // pic_file names what the next load shows, so setting it directly loads a picture that the
    // pattern does not match.
    set_text(s.pic_file, "short.pcx");
    load_pcx();
    EXPECT_EQ(x_get_pix(359, 99, 0), diagonal(359, 99));
    // Each row has 640 - 360 = 280 surplus pixels. If they ran on in memory, those of row 99 would
    // appear here, in the first row below the picture.
    for (int x = 0; x < 360; ++x) ASSERT_EQ(x_get_pix(x, 100, 0), 0) << x;
}

TEST_F(PcxLoader, ModeXCutsRowsToTheScreen) {
    write_kelmora_pcx("tall.pcx", 360, 1000, diagonal);
    show_on(360, 360, "tall.pcx");
    load_pcx();
    // Of the 1000 rows only the 360 that the screen has are kept, and ysize reports the cut
    // height.
    EXPECT_EQ(state().ysize, 360);
    EXPECT_EQ(x_get_pix(17, 359, 0), diagonal(17, 359));
}

TEST_F(PcxLoader, AWidePictureWidensTheVesaLineAndInvertsTheStartOnlyIn105) {
    write_kelmora_pcx("wide.pcx", 1280, 800, diagonal);
    // The name sorts after wide.pcx, which makes this the second picture of the walk.
    write_kelmora_pcx("zsmall.pcx", 640, 100, [](int, int) { return 9; });
    for (int16_t width : {1024, 640}) {
        show_on(width, width == 1024 ? 768 : 480, "*.pcx");
        ProgramState& s = state();
        load_pcx();
        EXPECT_EQ(bytesperline, 1280) << width;
        EXPECT_EQ(maxx, 1279);
        EXPECT_EQ(ScrnPhysicalPixelWidth, 1279);
        // The longer line leaves fewer rows in the 4 MB of video memory: 4194304 / 1280 is 3276
        // whole rows, so the last one is 3275.
        EXPECT_EQ(maxy, 4 * 1024 * 1024 / 1280 - 1);
        EXPECT_EQ(ScrnPhysicalHeight, maxy);
        // Both widths are narrower than the 1280-pixel picture and both get the widened line, but
        // only the 1024-wide mode starts inverted.
        EXPECT_EQ(s.invert_vertical, width == 1024 ? 1 : 0);
        EXPECT_EQ(s.xsize, 1280);
        EXPECT_EQ(s.ysize, 800);
        EXPECT_EQ(getPixel(1279, 799), diagonal(1279, 799));
        EXPECT_EQ(getPixel(700, 3), diagonal(700, 3));
        // The next picture is compared with the widened line: no widening, no inversion.
        load_pcx();
        EXPECT_EQ(s.invert_vertical, 0);
        EXPECT_EQ(bytesperline, 1280);
        EXPECT_EQ(getPixel(639, 99), 9);
        // The wide picture left diagonal(700, 3) = 205 here, to the right of the 640-pixel small
        // one, so a clear limited to the new picture's area would miss it.
        EXPECT_EQ(getPixel(700, 3), 0);  // the whole widened memory was cleared
        shutdown_system();
        free_razurev_mem();
        // Only the base class's SetUp is repeated: the second width needs a fresh, unwidened
        // screen, while cwd_ and the two pictures in the directory must stay.
        HeadlessScreen::SetUp();
        init_global_variables();
    }
}

TEST_F(PcxLoader, OddWidthsDrawTheirPadColumn) {
    // A 321-wide picture from a writer that pads its rows with colour 77.
    std::string bytes(PCX_HEADER_SIZE, '\0');
    uint8_t header[PCX_HEADER_SIZE];
    // For a width of 321 the header claims 322 bytes per line, so each row below supplies 322
    // values.
    pcx_header(header, 321, 4);
    bytes.assign(reinterpret_cast<char*>(header), sizeof header);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 322; ++x) {
            int v = x == 321 ? 77 : diagonal(x, y);
            // A byte of 0xC0 or more would be read as a run code, so such a value needs a run of
            // one in front: colour 200 is stored as C1 C8.
            if (v >= 0xC0) bytes += static_cast<char>(0xC1);
            bytes += static_cast<char>(v);
        }
    // The marker byte 0x0C comes directly before the 768 palette bytes, 256 colours of three
    // components each.
    bytes += '\x0C';
    bytes += std::string(768, '\x01');
    write_file("odd.pcx", bytes);
    show_on(640, 480, "odd.pcx");
    load_pcx();
    // The loader's width is the bytes per line, not the 321 pixels, so the pad column counts as
    // part of the picture.
    EXPECT_EQ(state().xsize, 322);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(getPixel(321, y), 77) << y;
        EXPECT_EQ(getPixel(0, y), diagonal(0, y)) << y;
        EXPECT_EQ(getPixel(320, y), diagonal(320, y)) << y;
    }

    // Kelmora's own odd frames keep every row in step the same way.
    write_kelmora_pcx("own.pcx", 321, 50, diagonal);
    set_text(state().pic_file, "own.pcx");
    load_pcx();
    EXPECT_EQ(state().xsize, 322);
    // If the loader took 321 bytes per row, the picture would drift by one pixel with each row; by
    // row 49 that would be 49 pixels.
    EXPECT_EQ(getPixel(0, 49), diagonal(0, 49));
    EXPECT_EQ(getPixel(320, 49), diagonal(320, 49));
    // The writer pads with 0, unlike the 77 of the picture above.
    EXPECT_EQ(getPixel(321, 49), 0);
}

TEST_F(PcxLoader, AWildcardShowsEachFileInTurnAndStartsOver) {
    for (int n = 1; n <= 3; ++n) {
        write_kelmora_pcx("p" + std::to_string(n) + ".pcx", 40, 30, [n](int, int) { return n * 10; });
    }
    // The pattern is in capitals and the files are in small letters, so the match has to ignore
    // case.
    show_on(320, 200, "P?.PCX");
    ProgramState& s = state();
    EXPECT_STREQ(s.pic_file, "p1.pcx");
    // Four loads over three files: the last one shows p1.pcx again. Each load also moves pic_file
    // on to the next match, which is why it ends at p2.pcx.
    for (int expected : {10, 20, 30, 10}) {
        load_pcx();
        EXPECT_EQ(x_get_pix(39, 29, 0), expected);
        EXPECT_EQ(x_get_pix(40, 29, 0), 0);
    }
    EXPECT_STREQ(s.pic_file, "p2.pcx");
}

TEST_F(PcxLoader, APaletteFileTakesThePlaceOfThePicturesPalette) {
    std::string lines;
    for (int n = 0; n < 100; ++n) lines += std::to_string(4 * (n % 64)) + " 8 200\n";
    write_file("mine.map", lines);
    write_kelmora_pcx("frame.pcx", 64, 64, diagonal);
    show_on(320, 200, "frame.pcx");
    ProgramState& s = state();
    set_text(s.palette_filename, "mine.map");
    s.palette_file_used = 1;
    // A marker that no palette can contain. It is set after the picture is written, since writing
    // fills r itself.
    for (int n = 0; n < 256; ++n) s.r[n] = -1;
    load_pcx();
    EXPECT_TRUE(same(dac_register(5), DacColour{5, 2, 50}));
    // Registers 0, 254 and 255 do not follow the file: its first line is 0 8 200, yet register 0
    // is black.
    EXPECT_TRUE(same(dac_register(0), DacColour{0, 0, 0}));
    EXPECT_TRUE(same(dac_register(255), DacColour{63, 20, 20}));
    EXPECT_TRUE(same(dac_register(254), DacColour{60, 60, 60}));
    EXPECT_EQ(s.r[5], -1);  // the picture's palette was not read
    // The highest entry read from the file, counted from 0.
    EXPECT_EQ(s.last_color, 99);
    EXPECT_EQ(x_get_pix(10, 10, 0), diagonal(10, 10));
}

TEST_F(PcxLoader, APictureWrittenByImageMagickShowsItsColours) {
    copy_fixture("magick_37x23.pcx");
    show_on(320, 200, "magick_37x23.pcx");
    load_pcx();
    EXPECT_EQ(state().xsize, 37);  // ImageMagick writes odd lines unpadded
    EXPECT_EQ(state().ysize, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            // Compares the colours shown, not the colour numbers, so the order of the palette in
            // the file does not matter. For x = 10, y = 2, i is 16 and the colour is 96, 159, 80,
            // or 24, 39, 20 in 6 bits.
            int i = (x + 3 * y) % 40;
            DacColour want{static_cast<uint8_t>((i * 6) >> 2), static_cast<uint8_t>((255 - i * 6) >> 2),
                           static_cast<uint8_t>(((i * 37) % 256) >> 2)};
            ASSERT_TRUE(same(dac_register(x_get_pix(x, y, 0)), want)) << x << "," << y;
        }
    EXPECT_EQ(x_get_pix(37, 0, 0), 0);
}

TEST_F(PcxLoader, RunCodesOfNothingUseUpBothBytes) {
    copy_fixture("run_c0.pcx");
    show_on(320, 200, "run_c0.pcx");
    load_pcx();
    // The code 0xC0 is a run of length zero. If its colour byte were left unread, it would be
    // taken as the next pixel or code and shift the rest of the row.
    const int expected[2][6] = {{1, 7, 7, 2, 9, 9}, {3, 3, 3, 4, 4, 5}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(x_get_pix(x, y, 0), expected[y][x]) << x << "," << y;
}

// Pixels with a colour in a rectangle, to see what a load leaves of an earlier picture.
int coloured(int width, int height) {
    // Goes through the display call that serves both families. It counts nonzero pixels, so a
    // picture made with diagonal gives exactly its area.
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) count += display_get_pixel(x, y) != 0;
    return count;
}

TEST_F(PcxLoader, DataThatEndsEarlyStopsAtThePalette) {
    copy_fixture("stopped_frame.pcx");
    copy_fixture("run_into_palette.pcx");
    show_on(320, 200, "stopped_frame.pcx");
    ProgramState& s = state();
    load_pcx();
    // The height still comes from the header, although the file has data for only 10 of the 30
    // rows.
    EXPECT_EQ(s.ysize, 30);
    EXPECT_EQ(x_get_pix(39, 9, 0), (39 * 5 + 9) % 200 + 1);
    EXPECT_EQ(coloured(40, 30), 40 * 10);  // nothing of the palette is drawn as rows

    // A run whose colour byte would be the palette marker is not drawn.
    set_text(s.pic_file, "run_into_palette.pcx");
    load_pcx();
    EXPECT_EQ(x_get_pix(2, 1, 0), 0x11);
    EXPECT_EQ(x_get_pix(3, 1, 0), 0);
    // Four pixels of row 0 and three of row 1. The count also proves that the earlier picture was
    // cleared, as it covered this whole square.
    EXPECT_EQ(coloured(4, 4), 7);
}

TEST_F(PcxLoader, FilesWithNothingToShowLeaveTheScreenBlankAndTheWalkGoesOn) {
    write_kelmora_pcx("a.pcx", 50, 50, diagonal);
    copy_fixture("short.pcx");
    write_kelmora_pcx("z.pcx", 50, 50, diagonal);
    show_on(640, 480, "*.pcx");
    ProgramState& s = state();
    load_pcx();  // a.pcx
    EXPECT_EQ(coloured(50, 50), 50 * 50);
    load_pcx();  // short.pcx: fewer bytes than a palette
    EXPECT_EQ(coloured(50, 50), 0);
    EXPECT_EQ(s.xsize, 0);
    // A file that cannot be shown still moves the walk on, so one bad file does not hold up those
    // after it.
    EXPECT_STREQ(s.pic_file, "z.pcx");
    ASSERT_EQ(unlink("z.pcx"), 0);  // gone since the search found it
    // pic_file already names z.pcx, so this load finds the file missing, blanks the screen and
    // wraps round to a.pcx.
    load_pcx();
    EXPECT_EQ(coloured(50, 50), 0);
    EXPECT_STREQ(s.pic_file, "a.pcx");
    load_pcx();
    EXPECT_EQ(coloured(50, 50), 50 * 50);
}

TEST_F(PcxLoader, HeadersClaimingMoreRowsThanExistAreCut) {
    copy_fixture("tall_claim.pcx");
    copy_fixture("reversed_rows.pcx");
    struct Case {
        int16_t width, height;
        const char* file;
        int16_t ysize;
    };
    // The limit is what the screen can hold. In Mode X that is its 200 rows; in VESA it is the
    // number of whole lines in video memory, 4194304 / 640 = 6553.
    const Case cases[] = {
        {320, 200, "tall_claim.pcx", 200},
        {640, 480, "tall_claim.pcx", static_cast<int16_t>(4 * 1024 * 1024 / 640)},
        {320, 200, "reversed_rows.pcx", 200},
        {640, 480, "reversed_rows.pcx", static_cast<int16_t>(4 * 1024 * 1024 / 640)},
    };
    for (const Case& c : cases) {
        show_on(c.width, c.height, c.file);
        load_pcx();
        EXPECT_EQ(state().ysize, c.ysize) << c.file << " on " << c.width;
        EXPECT_EQ(display_get_pixel(7, 2), std::string(c.file) == "tall_claim.pcx" ? 12 : 0x21) << c.file;
        shutdown_system();
        free_razurev_mem();
        HeadlessScreen::SetUp();
        init_global_variables();
    }
}

}  // namespace

namespace {

TEST_F(PcxLoader, PicturesOfOtherKindsArePassedOverWithALineEachAndTheNextIsShown) {
    // The first letters fix the order of the walk: one good picture, three of other kinds, then
    // another good one.
    write_kelmora_pcx("a.pcx", 50, 50, diagonal);
    write_file("b_24bit.pcx", read_file(fixture("magick_24bit_37x23.pcx")));
    write_file("c_planar.pcx", read_file(fixture("planar_16.pcx")));
    write_file("d_mono.pcx", read_file(fixture("mono_1bit.pcx")));
    write_kelmora_pcx("z.pcx", 30, 20, [](int, int) { return 9; });
    show_on(640, 480, "*.pcx");
    ProgramState& s = state();
    load_pcx();  // a.pcx
    EXPECT_EQ(s.xsize, 50);
    testing::internal::CaptureStderr();
    // This single call passes over three files and shows z.pcx, unlike an unreadable file, which
    // uses up a load and leaves the screen blank.
    load_pcx();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "b_24bit.pcx is not a 256-colour PCX picture; skipped.\n"
              "c_planar.pcx is not a 256-colour PCX picture; skipped.\n"
              "d_mono.pcx is not a 256-colour PCX picture; skipped.\n");
    EXPECT_EQ(s.xsize, 30);
    EXPECT_EQ(s.ysize, 20);
    EXPECT_EQ(display_get_pixel(29, 19), 9);
    EXPECT_TRUE(same(dac_register(9), written_colour(9)));
    EXPECT_STREQ(s.pic_file, "a.pcx");
}

TEST_F(PcxLoader, APatternOfOtherKindsOnlyIsWalkedRoundOnceAndLeavesTheScreenBlack) {
    write_file("b_24bit.pcx", read_file(fixture("magick_24bit_37x23.pcx")));
    // The name holds an escape character, which the message must print as the text \033 so that a
    // terminal does not act on it.
    write_file("c_\x1b[2J.pcx", read_file(fixture("mono_1bit.pcx")));
    show_on(640, 480, "*.pcx");
    ProgramState& s = state();
    // Gives the load something to clear; without it the black screen below would prove nothing.
    display_put_pixel(3, 3, 5);
    const DacColour before = dac_register(200);
    testing::internal::CaptureStderr();
    load_pcx();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "b_24bit.pcx is not a 256-colour PCX picture; skipped.\n"
              "c_\\033[2J.pcx is not a 256-colour PCX picture; skipped.\n");
    EXPECT_EQ(display_get_pixel(3, 3), 0);
    EXPECT_EQ(s.xsize, 0);
    // With no picture to show, the DAC keeps its colours.
    EXPECT_TRUE(same(dac_register(200), before));
    // The walk stops when it is back at its first file; without that stop a pattern with nothing
    // to show would loop for ever.
    EXPECT_STREQ(s.pic_file, "b_24bit.pcx");
}

}  // namespace
