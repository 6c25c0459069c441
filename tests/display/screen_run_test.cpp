// A screen parameter file run as the user runs it, with the screen that KELMORA_VIDEO
// and the desktop give (the shared runner always picks the headless one).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/display_probe.h"
#include "support/test_support.h"

namespace {

TEST(ScreenRun, NoDisplayEndsWithItsReasonAndCode1) {
    TempDir dir;
    write_file(dir.file("view.par"), "mode: screen\n");
    ProgramRun run = run_kelmora_with_environment({"view.par"}, dir.path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Mouse check: No mouse driver detected.\n"
                              "Cannot open the graphics screen: no display to open a window on"),
              std::string::npos)
        << run.output;
}

// At the end of standard input the explorer and the saver both leave as on Escape, on
// every file of a batch, whatever keys the input held (the second file finds the input
// already at its end).
TEST(ScreenRun, AtTheEndOfInputTheExplorerAndTheSaverLeaveOnEveryFile) {
    for (const char* mode : {"screen", "saver"}) {
        for (const char* input : {"", "nd0"}) {
            TempDir dir;
            write_file(dir.file("a.par"), std::string("mode: ") + mode + "\nwidth: 320\nheight: 200\niterations: 40\n");
            write_file(dir.file("b.par"), std::string("mode: ") + mode + "\nwidth: 320\nheight: 200\niterations: 40\n");
            ProgramRun run = run_kelmora({"?.par"}, dir.path(), input);
            EXPECT_EQ(run.exit_code, 0) << mode << " \"" << input << "\"\n" << run.output;
            EXPECT_NE(run.output.find("Processing b.par..."), std::string::npos) << mode << "\n" << run.output;
        }
    }
}

// A display that is named but cannot be reached is named in the message, with the
// reason; the window never opens off screen instead.
TEST(ScreenRun, ANamedDisplayThatCannotBeReachedIsNamedWithTheReason) {
    TempDir dir;
    write_file(dir.file("view.par"), "mode: screen\n");
    const std::string socket = dir.file("X");  // a display given as a socket path, never there
    int unused = 900;
    while (unused < 1000 && x11_display_unreachable(":" + std::to_string(unused)).find("No such file") == std::string::npos)
        ++unused;
    const std::string number = std::to_string(unused);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"DISPLAY=:" + number}, "cannot connect to display :" + number + ": /tmp/.X11-unix/X" + number +
                                     ": No such file or directory\n"},
        {{"DISPLAY=" + socket + ":0"}, "cannot connect to display " + socket + ":0: " + socket + ": No such file or directory\n"},
        {{"WAYLAND_DISPLAY=wayland-k", "XDG_RUNTIME_DIR=" + dir.path()},
         "cannot connect to display wayland-k: " + dir.file("wayland-k") + ": No such file or directory\n"},
        {{"DISPLAY=" + socket + ":0", "WAYLAND_DISPLAY=wayland-k"},
         "cannot connect to display " + socket + ":0: " + socket + ": No such file or directory; nor to wayland-k: "
         "XDG_RUNTIME_DIR is not set\n"},
    };
    for (const auto& [environment, why] : cases) {
        std::vector<std::string> env = environment;
        env.push_back("PATH=/usr/bin:/bin");
        ProgramRun run = run_kelmora_with_environment({"view.par"}, dir.path(), env);
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_NE(run.output.find("Cannot open the graphics screen: " + why), std::string::npos) << run.output;
    }
}

TEST(ScreenRun, UnknownScreenIsNamed) {
    TempDir dir;
    write_file(dir.file("view.par"), "mode: screen\n");
    ProgramRun run = run_kelmora_with_environment({"view.par"}, dir.path(), {"KELMORA_VIDEO=vga"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Cannot open the graphics screen: KELMORA_VIDEO=vga is not a screen Kelmora knows"),
              std::string::npos)
        << run.output;
}

TEST(ScreenRun, DiskRendersNeedNoScreen) {
    TempDir dir;
    write_file(dir.file("d.par"), "mode: disk\nfile: d.pcx\nwidth: 8\nheight: 4\n");
    ProgramRun run = run_kelmora_with_environment({"d.par"}, dir.path(), {"KELMORA_VIDEO=vga"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(file_exists(dir.file("d.pcx")));
}

}  // namespace
