// The screen side of a render's start-up and shut-down, over the headless screen.
#include "driver/screen_system.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "display/resolution_table.h"
#include "driver/system.h"
#include "hw/mouse.h"
#include "platform/headless_fixture.h"
#include "platform/mode_x_kit.h"
#include "platform/mouse_driver.h"
#include "platform/vesa_kit.h"
#include "support/test_support.h"

namespace {

class ScreenSystem : public HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        shutdown_system();
        free_razurev_mem();
        cwd_.reset();
        HeadlessScreen::TearDown();
    }
    std::string start() {
        return capture_output([] { init_system(); });
    }
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
};

struct ModeCase {
    int16_t width, height;  // asked for, as a parameter file declares it
    int16_t video_type, mode;
    int16_t scr_width, scr_height;  // what the render then draws on
};

TEST_F(ScreenSystem, EveryRowOfTheResolutionTable) {
    const ModeCase cases[] = {
        {320, 200, 0, 0, 320, 200},        {320, 240, 0, 1, 320, 240},     {360, 200, 0, 2, 360, 200},
        {360, 240, 0, 3, 360, 240},        {376, 282, 0, 4, 376, 282},     {320, 400, 0, 5, 320, 400},
        {320, 480, 0, 6, 320, 480},        {360, 400, 0, 7, 360, 400},     {360, 480, 0, 8, 360, 480},
        {360, 360, 0, 9, 360, 360},        {376, 308, 0, 10, 376, 308},    {376, 564, 0, 11, 376, 564},
        {256, 400, 0, 12, 256, 200},       {256, 480, 0, 13, 256, 240},    {640, 400, 1, 0x100, 639, 399},
        {640, 480, 1, 0x101, 639, 479},    {800, 600, 1, 0x103, 799, 599}, {1024, 768, 1, 0x105, 1023, 767},
        {1280, 1024, 1, 0x107, 1279, 1023},
    };
    for (const ModeCase& c : cases) {
        fresh_program_state();
        ProgramState& s = state();
        s.render_mode = 0;
        s.scr_width = c.width;
        s.scr_height = c.height;
        s.resolution_declared = 1;
        ASSERT_EQ(set_resolution(), 1);
        ASSERT_EQ(s.video_type, c.video_type);
        start();
        EXPECT_EQ(s.screen_resolution, c.mode) << c.width << "x" << c.height;
        EXPECT_EQ(s.scr_width, c.scr_width) << c.width << "x" << c.height;
        EXPECT_EQ(s.scr_height, c.scr_height) << c.width << "x" << c.height;
        EXPECT_EQ(ScrnPhysicalPixelWidth, c.scr_width);
        EXPECT_EQ(ScrnPhysicalHeight, c.scr_height);
        EXPECT_TRUE(headless_window_open());
        if (c.video_type == 0) {
            EXPECT_EQ(CurrXMode, c.mode);
            EXPECT_EQ(headless_window_width(), c.scr_width);
            EXPECT_EQ(headless_window_height(), c.scr_height);
        } else {
            EXPECT_EQ(maxx, c.scr_width);
            EXPECT_EQ(maxy, c.scr_height);
            EXPECT_EQ(headless_window_width(), c.scr_width + 1);
            EXPECT_EQ(headless_window_height(), c.scr_height + 1);
        }
        shutdown_system();
        EXPECT_FALSE(headless_window_open()) << c.width << "x" << c.height;
        EXPECT_FALSE(screen_mode().graphics);
        free_razurev_mem();
    }
}

TEST_F(ScreenSystem, UndeclaredDefaultSizeBecomesMode9) {
    ProgramState& s = state();
    s.render_mode = 0;
    start();
    EXPECT_EQ(s.screen_resolution, 9);
    EXPECT_EQ(s.scr_width, 360);
    EXPECT_EQ(s.scr_height, 360);
    EXPECT_EQ(CurrXMode, 9);
}

TEST_F(ScreenSystem, DeclaredDefaultSizeStaysMode8) {
    ProgramState& s = state();
    s.render_mode = 0;
    s.resolution_declared = 1;
    start();
    EXPECT_EQ(s.screen_resolution, 8);
    EXPECT_EQ(s.scr_height, 480);
}

TEST_F(ScreenSystem, SaverWithoutPictureSkipsTheMouseCheckAndKeepsTheDefault) {
    ProgramState& s = state();
    s.render_mode = 4;
    s.mouse = 7;
    std::string out = start();
    EXPECT_EQ(out.find("Mouse check"), std::string::npos);
    EXPECT_EQ(s.mouse, 7);
    EXPECT_EQ(s.scr_height, 480);
    EXPECT_EQ(CurrXMode, 8);
}

TEST_F(ScreenSystem, SaverWithPictureChecksTheMouse) {
    ProgramState& s = state();
    s.render_mode = 4;
    s.load_pic = 1;
    std::string out = start();
    EXPECT_NE(out.find("Mouse check: "), std::string::npos);
    EXPECT_EQ(s.scr_height, 360);
}

TEST_F(ScreenSystem, UndeclaredVesaModeNumberFallsBackTo101) {
    // An "SVGA mode" line of 105 without width or height.
    ProgramState& s = state();
    s.render_mode = 0;
    s.video_type = 1;
    s.screen_resolution = 0x105;
    s.raw_resolution_declared = 1;
    start();
    EXPECT_EQ(s.screen_resolution, 0x101);
    EXPECT_EQ(s.scr_width, 639);
    EXPECT_EQ(s.scr_height, 479);
    EXPECT_EQ(headless_window_width(), 640);
}

TEST_F(ScreenSystem, DeclaredVesaModeNumberIsKept) {
    ProgramState& s = state();
    s.render_mode = 0;
    s.video_type = 1;
    s.screen_resolution = 0x105;
    s.scr_width = 1024;
    s.scr_height = 768;
    s.resolution_declared = 1;
    start();
    EXPECT_EQ(s.screen_resolution, 0x105);
    EXPECT_EQ(s.scr_width, 1023);
}

struct MouseCase {
    MousePresence presence;
    uint16_t status, buttons;
    int16_t mouse;
    const char* message;
};

TEST_F(ScreenSystem, MouseCheckMessages) {
    const MouseCase cases[] = {
        {MousePresence::Absent, 0xFFFF, 2, 0, "Mouse check: No mouse driver detected.\n"},
        {MousePresence::Installed, 0xFFFF, 2, 2, "Mouse check: Microsoft mouse driver (2 button) detected.\n"},
        {MousePresence::Installed, 0xFFFF, 3, 3, "Mouse check: Mouse Systems mouse driver (3 button) detected.\n"},
        {MousePresence::Installed, 0xFFFF, 5, 5, "Mouse check: Strange mouse driver detected.\n"},
        {MousePresence::Installed, 0x0000, 3, 0, "Mouse check: No mouse driver detected.\n"},
    };
    for (const MouseCase& c : cases) {
        fresh_program_state();
        mouse_driver_set_presence(c.presence);
        mouse_driver_set_reset_answer(c.status, c.buttons);
        ProgramState& s = state();
        s.render_mode = 0;
        EXPECT_EQ(start(), c.message);
        EXPECT_EQ(s.mouse, c.mouse);
        shutdown_system();
        free_razurev_mem();
    }
}

TEST_F(ScreenSystem, MousePositionIsSeededAndTheCursorHidden) {
    ProgramState& s = state();
    s.render_mode = 0;
    s.scr_width = 376;
    s.scr_height = 564;
    s.resolution_declared = 1;
    set_resolution();
    mouse_driver_set_presence(MousePresence::Installed);
    start();
    // The driver starts at the centre of mode 11's virtual screen (376, 141); x is
    // halved and, in mode 11 only, y doubled.
    EXPECT_EQ(s.mx, 188);
    EXPECT_EQ(s.my, 282);
    EXPECT_EQ(s.mb, 0);
    EXPECT_LT(mouse_driver_state().cursor_level, 0);
}

TEST_F(ScreenSystem, DefaultPaletteFileIsUsedWhenPresent) {
    write_file(dir_.file("blendfff.map"), "252 0 0\n0 252 0\n0 0 252\n");
    ProgramState& s = state();
    s.render_mode = 0;
    start();
    EXPECT_EQ(s.palette_file_used, 1);
    EXPECT_STREQ(s.palette_filename, "blendfff.map");
    EXPECT_EQ(dac_register(1).g, 63);
    EXPECT_EQ(dac_register(255).r, 63);  // the fixed text colour
}

TEST_F(ScreenSystem, WithoutTheDefaultPaletteTheRampIsUsed) {
    ProgramState& s = state();
    s.render_mode = 0;
    start();
    EXPECT_EQ(s.palette_file_used, 0);
    EXPECT_EQ(dac_register(254).r, 60);
}

TEST_F(ScreenSystem, FontIsLoadedForModeXOnly) {
    ProgramState& s = state();
    s.render_mode = 0;
    start();
    ASSERT_NE(s.newfnt, nullptr);  // from Kelmora's data folder
    EXPECT_GT(x_printf(0, 0, 0, 255, "Scene"), 0);
    shutdown_system();
    free_razurev_mem();
    fresh_program_state();
    state().render_mode = 0;
    state().video_type = 1;
    state().screen_resolution = 0x101;
    start();
    EXPECT_EQ(state().newfnt, nullptr);
}

TEST_F(ScreenSystem, DiskRenderWithPictureChecksTheMouseButSetsNoMode) {
    ProgramState& s = state();
    s.render_mode = 1;
    s.load_pic = 1;
    set_text(s.filename, "out.pcx");
    std::string out = start();
    EXPECT_EQ(out.rfind("Mouse check: ", 0), 0u);
    EXPECT_NE(out.find("Creating out.pcx as a 360x360 PCX file"), std::string::npos);
    EXPECT_FALSE(screen_mode().graphics);
}

TEST_F(ScreenSystem, ShutdownInTextModeIsHarmless) {
    ProgramState& s = state();
    s.render_mode = 0;
    shutdown_system();
    EXPECT_FALSE(screen_mode().graphics);
}

// Runs `fn` in a child process, as the program's exit would end this one.
std::string run_in_child(void (*fn)(), int& exit_code) {
    return capture_output([&] {
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            fn();
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
}

TEST_F(ScreenSystem, OldVesaBiosEndsTheProgram) {
    ProgramState& s = state();
    s.render_mode = 0;
    s.video_type = 1;
    s.screen_resolution = 0x101;
    vbe_set_bios_version(0x0101);
    int code = 0;
    std::string out = run_in_child(init_system, code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("You don't seem to have VESA 1.2 Video BIOS Extensions.  Sorry.\n"
                       "If it helps, I was supposed to find a 102 but got a 101 instead.\n\n"
                       "You must load a VESA driver- if you do not have one, search for\n"
                       "the excellent UniVBE universal VESA driver.\n"),
              std::string::npos)
        << out;
    vbe_set_bios_version(0);
    out = run_in_child(init_system, code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("got a 0 instead"), std::string::npos) << out;
}

TEST_F(ScreenSystem, NoDisplayEndsTheRenderWithItsReason) {
    headless_set_display(false, "nothing to show it on");
    state().render_mode = 0;
    int code = 0;
    std::string out = run_in_child(init_system, code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "Mouse check: No mouse driver detected.\n"
                   "Cannot open the graphics screen: nothing to show it on\n");
}

}  // namespace
