// Where the screen goes, from the command line: window ids as hosts write them, the
// options' errors, and $XSCREENSAVER_WINDOW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen_placement.h"
#include "support/test_support.h"

namespace {

TEST(ScreenOptions, WindowIdsAreHexadecimalWith0xOrDecimal) {
    struct Case {
        const char* text;
        bool good;
        uint64_t id;
    };
    const Case cases[] = {
        {"0x1a00007", true, 0x1a00007}, {"0X1F", true, 0x1f},          {"12345", true, 12345},
        {"4294967295", true, 0xFFFFFFFFu}, {"0x0000000001", true, 1},  {"0", false, 0},
        {"0x", false, 0},               {"", false, 0},               {"-5", false, 0},
        {"+5", false, 0},               {"12a", false, 0},            {"0x12g", false, 0},
        {" 12", false, 0},              {"4294967296", false, 0},     {"0x100000000", false, 0},
        {"018446744073709551617", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t id = 77;
        EXPECT_EQ(parse_window_id(c.text, id), c.good) << c.text;
        EXPECT_EQ(id, c.good ? c.id : 77) << c.text;
    }
}

TEST(ScreenOptions, BadWindowsEndTheProgramBeforeAnything) {
    TempDir dir;
    write_file(dir.file("d.par"), "mode: disk\nfile: d.pcx\nwidth: 8\nheight: 4\n");
    const char* bad_id = "--window-id needs an X window id, hexadecimal with 0x (0x1a00007) or decimal.\n";
    const char* two = "Give one window to draw in: --window-id or --root, once.\n";
    struct Refused {
        std::vector<std::string> args;
        const char* message;
    };
    const Refused refused[] = {
        {{"--window-id", "zz"}, bad_id},          {{"--window-id"}, bad_id},
        {{"-window-id=0"}, bad_id},               {{"--window-id=0x10", "--root"}, two},
        {{"-root", "-window-id", "0x10"}, two},   {{"--window-id", "16", "--window-id", "17"}, two},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args = r.args;
        args.push_back("d.par");
        ProgramRun run = run_kelmora(args, dir.path());
        EXPECT_EQ(run.exit_code, 1) << r.args[0];
        EXPECT_EQ(run.output, r.message);
    }
    EXPECT_FALSE(file_exists(dir.file("d.pcx")));
    // The same window twice is one window; a disk render needs none.
    ProgramRun run = run_kelmora({"--window-id", "16", "-window-id", "0x10", "--fullscreen", "d.par"}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(file_exists(dir.file("d.pcx")));
}

TEST(ScreenOptions, ABadWindowInTheEnvironmentIsIgnoredWithANote) {
    TempDir dir;
    write_file(dir.file("d.par"), "mode: disk\nfile: d.pcx\nwidth: 8\nheight: 4\n");
    ProgramRun run = run_kelmora_with_environment({"d.par"}, dir.path(), {"KELMORA_VIDEO=headless", "XSCREENSAVER_WINDOW=junk\x1b"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("kelmora: XSCREENSAVER_WINDOW=\"junk\\x1B\" is not an X window id; it is ignored.\n"),
              std::string::npos)
        << run.output;
}

}  // namespace

namespace {

TEST(ScreenOptions, AHostsWindowOnADisplayThatCannotBeReachedIsAStartFailure) {
#ifndef KELMORA_HAVE_X11
    GTEST_SKIP() << "built without Xlib";
#else
    TempDir dir;
    write_file(dir.file("s.par"), "mode: saver\nwidth: 320\nheight: 200\niterations: 16\n");
    ProgramRun run = run_kelmora_with_environment({"--window-id", "0x10", "s.par"}, dir.path(), {"DISPLAY=:4999"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Cannot open the graphics screen: cannot connect to display :4999: "), std::string::npos)
        << run.output;
    run = run_kelmora_with_environment({"-root", "s.par"}, dir.path(), {});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Cannot open the graphics screen: no display to draw in the host's window on "
                              "(DISPLAY is not set)\n"),
              std::string::npos)
        << run.output;
#endif
}

}  // namespace
