// A screen parameter file run as the user runs it, with the screen that KELMORA_VIDEO
// and the desktop give (the shared runner always picks the headless one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

TEST(ScreenRun, NoDisplayEndsWithItsReasonAndCode1) {
    TempDir dir;
    write_file(dir.file("view.par"), "mode: screen\n");
    ProgramRun run = run_kelmora_with_environment({"view.par"}, dir.path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Mouse check: No mouse driver detected.\n"
                              "Cannot open the graphics screen: "),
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
