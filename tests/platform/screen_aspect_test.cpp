// `--aspect W:H`: every mode shown in one shape, as a monitor of the day showed it,
// with the window, the scaled picture and the pointer all following that shape; and the
// option read from the command line.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics_screen.h"
#include "platform/headless_fixture.h"
#include "platform/mode_x_kit.h"
#include "platform/mouse_driver.h"
#include "support/test_support.h"

namespace {

class ScreenAspect : public HeadlessScreen {};

TEST_F(ScreenAspect, ModesAreShownInTheChosenShape) {
    struct Case {
        int mode_w, mode_h, shown_w, shown_h;
    };
    // Square pixels first, then 4:3: tall modes widen, wide ones heighten.
    int w = 0, h = 0;
    screen_shown_size(360, 480, w, h);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 480);
    screen_set_aspect(4, 3);
    const Case CASES[] = {{360, 480, 640, 480}, {320, 200, 320, 240}, {640, 480, 640, 480}, {376, 564, 752, 564},
                          {256, 200, 267, 200}};
    for (const Case& c : CASES) {
        screen_shown_size(c.mode_w, c.mode_h, w, h);
        EXPECT_EQ(w, c.shown_w) << c.mode_w << " x " << c.mode_h;
        EXPECT_EQ(h, c.shown_h) << c.mode_w << " x " << c.mode_h;
    }
    // The letterbox of a window of another shape keeps 4:3.
    const ViewRect view = screen_view_rect(1000, 600, 360, 480);
    EXPECT_DOUBLE_EQ(view.w / view.h, 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(view.h, 600);
}

TEST_F(ScreenAspect, TheWindowPictureAndPointerFollowTheShape) {
    screen_set_aspect(4, 3);
    x_set_mode(8, 360);  // 360 × 480
    ASSERT_TRUE(headless_window_open());
    EXPECT_EQ(headless_window_width(), 640);
    EXPECT_EQ(headless_window_height(), 480);
    // A column of colour 9 at x = 180 shows at 320–321 of the window's 640.
    for (int y = 0; y < 480; ++y) x_put_pix(180, y, 0, 9);
    std::vector<uint32_t> shown(640 * 480);
    uint32_t colours[256] = {};
    colours[9] = 0xFFFFFF;
    screen_render_scaled(colours, 0, shown.data(), 640, 640, 480);
    EXPECT_EQ(shown[100 * 640 + 320], 0xFFFFFFu);
    EXPECT_EQ(shown[100 * 640 + 318], 0u);
    // The pointer at the window's middle is over the mode's middle.
    double mx = 0, my = 0;
    screen_window_to_mode(320, 240, 640, 480, mx, my);
    EXPECT_DOUBLE_EQ(mx, 180);
    EXPECT_DOUBLE_EQ(my, 240);
}

TEST(AspectOption, BadShapesAreRefused) {
    TempDir dir;
    for (const char* bad : {"4x3", "0:3", "4:", ":3", "400:3", "4:3:2", "-4:3"}) {
        const ProgramRun run = run_kelmora({"--aspect", bad, "none.par"}, dir.path());
        EXPECT_EQ(run.exit_code, 1) << bad;
        EXPECT_NE(run.output.find("--aspect needs a shape such as 4:3"), std::string::npos) << bad << run.output;
    }
    const ProgramRun run = run_kelmora({"--aspect=4:3", "none.par"}, dir.path());
    EXPECT_NE(run.output.find("No parameter files matching none.par"), std::string::npos) << run.output;
}

}  // namespace
