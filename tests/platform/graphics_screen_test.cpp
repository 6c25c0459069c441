#include "platform/graphics_screen.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/headless_fixture.h"
#include "platform/keyboard.h"
#include "platform/mode_x_kit.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/video_memory.h"
#include "support/test_support.h"

namespace {

using GraphicsScreen = HeadlessScreen;

TEST_F(GraphicsScreen, ThePictureIsShownThroughTheDac) {
    x_set_mode(0, 320);
    x_put_pix(0, 0, 0, 1);
    x_put_pix(319, 199, 0, 2);
    dac_set_register(1, {63, 0, 0});
    dac_set_register(2, {0, 32, 63});
    std::vector<uint32_t> shot = headless_screenshot();
    ASSERT_EQ(shot.size(), 320u * 200u);
    EXPECT_EQ(shot[0], 0xFF0000u);
    EXPECT_EQ(shot[319 + 199 * 320], (uint32_t{dac_expand(32)} << 8) | 0xFFu);
    EXPECT_EQ(shot[1], 0u);
    // Only the DAC changes: the same pixels take the new colour at once.
    dac_set_register(1, {0, 63, 0});
    EXPECT_EQ(headless_screenshot()[0], 0x00FF00u);
}

TEST_F(GraphicsScreen, SavedScreenshotIsAWholePpmFile) {
    x_set_mode(12, 256);
    x_put_pix(2, 0, 0, 7);
    dac_set_register(7, {63, 63, 63});
    TempDir dir;
    ASSERT_TRUE(headless_save_ppm(dir.file("shot.ppm")));
    std::string data = read_file(dir.file("shot.ppm"));
    const std::string header = "P6\n256 200\n255\n";
    ASSERT_EQ(data.size(), header.size() + 256u * 200u * 3u);
    EXPECT_EQ(data.substr(0, header.size()), header);
    EXPECT_EQ(static_cast<unsigned char>(data[header.size() + 6]), 255);
    EXPECT_EQ(static_cast<unsigned char>(data[header.size() + 3]), 0);
    EXPECT_FALSE(headless_save_ppm(dir.file("no/such/folder/shot.ppm")));
}

TEST_F(GraphicsScreen, PresentsOnlyWhenSomethingChanged) {
    x_set_mode(0, 320);
    long shown = screen_presents();
    screen_poll();
    EXPECT_EQ(screen_presents(), shown);
    x_put_pix(1, 1, 0, 3);
    screen_poll();
    EXPECT_EQ(screen_presents(), shown + 1);
    dac_set_register(9, {1, 2, 3});
    screen_poll();
    EXPECT_EQ(screen_presents(), shown + 2);
    screen_poll();
    EXPECT_EQ(screen_presents(), shown + 2);
    // A DAC write that sets what was there changes nothing shown.
    dac_set_register(9, {1, 2, 3});
    screen_poll();
    EXPECT_EQ(screen_presents(), shown + 2);
    // The keyboard's poll presents too, and a moved start or a request counts as a change.
    screen_set_start(320);
    EXPECT_FALSE(kb_hit());
    EXPECT_EQ(screen_presents(), shown + 3);
    screen_request_present();
    EXPECT_FALSE(kb_hit());
    EXPECT_EQ(screen_presents(), shown + 4);
    EXPECT_FALSE(kb_hit());
    EXPECT_EQ(screen_presents(), shown + 4);
}

TEST_F(GraphicsScreen, NoDisplayIsReportedAndTheModeStillCounts) {
    headless_set_display(false, "nothing to show it on");
    x_set_mode(8, 360);
    EXPECT_EQ(screen_open_error(), "nothing to show it on");
    EXPECT_FALSE(headless_window_open());
    EXPECT_EQ(ScrnPhysicalHeight, 480);
    headless_set_display(true);
    x_set_mode(8, 360);
    EXPECT_TRUE(screen_open_error().empty());
}

void other_pump(bool) { kb_push('z'); }

TEST_F(GraphicsScreen, KeysComeFromTheScreenAndTheKeyboardIsGivenBack) {
    kb_set_pump(other_pump);
    x_set_mode(0, 320);
    EXPECT_NE(kb_get_pump(), other_pump);
    headless_key_at(500, 'a');
    headless_extended_key_at(700, 0x48);
    EXPECT_EQ(kb_getch(), 'a');  // waiting moves the clock to the key
    EXPECT_DOUBLE_EQ(timer_now_ms(), 500);
    EXPECT_EQ(kb_getch(), 0);
    EXPECT_EQ(kb_getch(), 0x48);
    EXPECT_DOUBLE_EQ(timer_now_ms(), 700);
    EXPECT_FALSE(kb_hit());
    x_text_mode();
    EXPECT_EQ(kb_get_pump(), other_pump);
    kb_set_pump(nullptr);
}

TEST_F(GraphicsScreen, ScriptedEventsWaitForTheirTime) {
    x_set_mode(0, 320);
    headless_key_at(100, 'x');
    EXPECT_FALSE(kb_hit());
    delay_ms(99);
    EXPECT_FALSE(kb_hit());
    delay_ms(1);  // a sleep polls the screen too
    EXPECT_EQ(kb_queued(), 1);
    EXPECT_EQ(kb_getch(), 'x');
    // No event can come: a waiting read ends instead of hanging.
    EXPECT_EQ(kb_getch(), KB_NO_KEY);
}

// A poll that finds nothing to do (no event can come, the input has ended, the picture
// is shown) lets the next ones skip their checks: until anything changes.
TEST_F(GraphicsScreen, AQuietPollStillSeesEveryChange) {
    x_set_mode(0, 320);
    EXPECT_FALSE(kb_hit());
    EXPECT_FALSE(kb_hit());
    const long shown = screen_presents();
    headless_key_at(timer_now_ms(), 'q');
    EXPECT_TRUE(kb_hit());
    EXPECT_EQ(kb_getch(), 'q');
    EXPECT_FALSE(kb_hit());
    x_put_pix(3, 3, 0, 5);
    EXPECT_FALSE(kb_hit());
    EXPECT_EQ(screen_presents(), shown + 1);
    EXPECT_FALSE(kb_hit());
    EXPECT_EQ(screen_presents(), shown + 1);
    // The end of the input taken back is marked again, as the screen has no more to give.
    kb_mark_input_ended(false);
    EXPECT_FALSE(kb_hit());
    EXPECT_TRUE(kb_source_ended());
    // A key queued by hand, and a break, each end the quiet too.
    EXPECT_FALSE(kb_hit());
    kb_push('k');
    EXPECT_TRUE(kb_hit());
    EXPECT_EQ(kb_getch(), 'k');
    EXPECT_FALSE(kb_hit());
    static int breaks = 0;
    ctrl_break_install([] { return ++breaks; });
    ctrl_break_raise();
    EXPECT_FALSE(kb_hit());
    EXPECT_EQ(breaks, 1);
    EXPECT_FALSE(ctrl_break_pending());
    ctrl_break_install(nullptr);
}

TEST_F(GraphicsScreen, WindowCloseButtonIsEscape) {
    x_set_mode(0, 320);
    headless_close_button();
    EXPECT_EQ(kb_getch(), 27);
}

TEST_F(GraphicsScreen, HeadlessClockOnlyMovesWhenTheProgramWaits) {
    timer_use_virtual(false);
    x_set_mode(0, 320);
    EXPECT_TRUE(timer_is_virtual());
    double before = timer_now_ms();
    for (int n = 0; n < 1000; ++n) x_put_pix(n % 320, 0, 0, 1);
    EXPECT_EQ(timer_now_ms(), before);
    delay_ms(10);
    EXPECT_EQ(timer_now_ms(), before + 10);
    x_text_mode();
    EXPECT_FALSE(timer_is_virtual());
}

TEST_F(GraphicsScreen, LetterboxKeepsTheModeShapeCentred) {
    ViewRect same = screen_view_rect(640, 400, 320, 200);
    EXPECT_DOUBLE_EQ(same.x, 0);
    EXPECT_DOUBLE_EQ(same.w, 640);
    ViewRect wide = screen_view_rect(1000, 400, 320, 200);
    EXPECT_DOUBLE_EQ(wide.w, 640);
    EXPECT_DOUBLE_EQ(wide.h, 400);
    EXPECT_DOUBLE_EQ(wide.x, 180);
    ViewRect tall = screen_view_rect(320, 600, 320, 200);
    EXPECT_DOUBLE_EQ(tall.y, 200);
}

TEST_F(GraphicsScreen, SpeakerTonesAreRecorded) {
    timer_set_virtual_ms(1000);
    sound(400);
    delay_ms(50);
    nosound();
    sound(800);
    sound(800);
    delay_ms(5);
    nosound();
    const auto& tones = headless_tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].hertz, 400u);
    EXPECT_DOUBLE_EQ(tones[0].start_ms, 1000);
    EXPECT_DOUBLE_EQ(tones[0].end_ms, 1050);
    EXPECT_EQ(tones[1].hertz, 800u);
    EXPECT_DOUBLE_EQ(tones[1].end_ms, 1055);
}

}  // namespace

namespace {

// Mode pixel (x, y) of a 320 × 200 screen holds 1 + (x + 3y) % 250, its colour index
// read back as the colour itself.
void fill_numbered_screen() {
    x_set_mode(0, 320);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) x_put_pix(x, y, 0, 1 + (x + 3 * y) % 250);
}
uint32_t numbered(int x, int y) { return static_cast<uint32_t>(1 + (x + 3 * y) % 250); }

TEST_F(GraphicsScreen, TheScaledPictureKeepsItsShapeWithBarsAroundIt) {
    fill_numbered_screen();
    uint32_t colours[256];
    for (uint32_t n = 0; n < 256; ++n) colours[n] = n;
    const uint32_t black = 0xDEAD;
    struct Case {
        int out_w, out_h;
        int left, top, width, height;  // where the picture lands
    };
    const Case cases[] = {
        {320, 200, 0, 0, 320, 200},    // one to one
        {640, 400, 0, 0, 640, 400},    // twice, exactly
        {700, 400, 30, 0, 640, 400},   // bars left and right
        {640, 500, 0, 50, 640, 400},   // bars above and below
        {500, 300, 10, 0, 480, 300},   // one and a half
        {211, 97, 27, 0, 155, 97},     // shrunk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
        const int pitch = c.out_w + 3;
        std::vector<uint32_t> out(static_cast<size_t>(pitch) * c.out_h, 0x12345);
        screen_render_scaled(colours, black, out.data(), pitch, c.out_w, c.out_h);
        int wrong = 0;
        for (int y = 0; y < c.out_h; ++y)
            for (int x = 0; x < pitch; ++x) {
                uint32_t want = 0x12345;  // the pitch's spare pixels are left alone
                if (x < c.out_w) want = black;
                const int col = x - c.left, row = y - c.top;
                if (col >= 0 && col < c.width && row >= 0 && row < c.height)
                    want = numbered((2 * col + 1) * 320 / (2 * c.width), (2 * row + 1) * 200 / (2 * c.height));
                wrong += out[static_cast<size_t>(y) * pitch + x] != want;
            }
        EXPECT_EQ(wrong, 0);
        // Without its bars (an image that has them from an earlier frame): the picture
        // alone is drawn, and nothing around it.
        std::vector<uint32_t> again(out.size(), 0x777);
        screen_render_scaled(colours, black, again.data(), pitch, c.out_w, c.out_h, false);
        int touched = 0;
        for (size_t n = 0; n < out.size(); ++n) touched += again[n] != (out[n] == black || out[n] == 0x12345 ? 0x777 : out[n]);
        EXPECT_EQ(touched, 0);
    }
}

TEST_F(GraphicsScreen, TheScaledPictureMatchesTheUnscaledOneAndStopsAtTheEndOfVideoMemory) {
    fill_numbered_screen();
    dac_set_register(7, {63, 0, 0});
    std::vector<uint32_t> plain(320u * 200u);
    screen_render_rgb(plain.data(), 320);
    uint32_t colours[256];
    screen_palette_rgb(colours);
    std::vector<uint32_t> doubled(640u * 400u);
    screen_render_scaled(colours, 0, doubled.data(), 640, 640, 400);
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) wrong += doubled[static_cast<size_t>(y) * 640 + x] != plain[(y / 2) * 320u + x / 2];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(colours[7], 0xFF0000u);

    // A display start near the end of video memory: the rows beyond it are black.
    screen_set_start(VIDEO_MEMORY_BYTES - 320 * 10 - 5);
    screen_render_scaled(colours, 0, doubled.data(), 640, 640, 400);
    EXPECT_EQ(doubled[0], colours[vmem_read(VIDEO_MEMORY_BYTES - 320 * 10 - 5)]);
    EXPECT_EQ(doubled[static_cast<size_t>(19) * 640 + 9], colours[vmem_read(VIDEO_MEMORY_BYTES - 1)]);
    EXPECT_EQ(doubled[static_cast<size_t>(19) * 640 + 10], 0u);
    EXPECT_EQ(doubled[static_cast<size_t>(399) * 640 + 639], 0u);
}

}  // namespace

namespace {

TEST_F(GraphicsScreen, WithAShapeSetTheScaledPictureTakesItAndTheModesOwnPictureStaysWhole) {
    fill_numbered_screen();
    screen_set_aspect(4, 3);  // 320 × 200 shown as 320 × 240
    uint32_t colours[256];
    for (uint32_t n = 0; n < 256; ++n) colours[n] = n;
    for (int n = 0; n < 256; ++n)
        dac_set_register(n, {static_cast<uint8_t>(n % 64), static_cast<uint8_t>(n / 4), 7});
    uint32_t through_dac[256];
    screen_palette_rgb(through_dac);
    std::vector<uint32_t> plain(320u * 200u);
    screen_render_rgb(plain.data(), 320);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) wrong += plain[size_t(y) * 320 + x] != through_dac[numbered(x, y)];
    std::vector<uint32_t> shaped(640u * 480u);
    screen_render_scaled(colours, 0xDEAD, shaped.data(), 640, 640, 480);
    screen_set_aspect(0, 0);
    // The whole window is picture: 640 × 480 is the 4:3 shape; rows 2.4 apart.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            wrong += shaped[size_t(y) * 640 + x] != numbered((2 * x + 1) * 320 / 1280, (2 * y + 1) * 200 / 960);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
