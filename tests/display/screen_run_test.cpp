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
