// Names and lines that Kelmora echoes from outside, as a user running a batch sees them:
// UTF-8 names as the bytes they are, and no escape sequence hidden in a file name or a
// parameter line ever reaching the terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

TEST(EchoedNames, UnicodeNamesShowAsTheyAreAndControlBytesEscaped) {
    TempDir dir;
    // An output name with a control byte in it, and a file name that would set the
    // terminal's title; a line that would clear the screen.
    write_file(dir.file("caf\xc3\xa9.par"), "mode: disk\nfile: \xc3\xa9t\xc3\xa9\x01.pcx\nwidth: 8\nheight: 4\n");
    write_file(dir.file("x\x1b]0;pwned\x07\xe9.par"), "mode: disk\nfile: b.pcx\nwidth: 8\nheight: 4\n\x1b[2Jbad: 1\n");
    ProgramRun run = run_kelmora({"*.par"}, dir.path());
    EXPECT_EQ(run.exit_code, 1) << run.output;  // the bad line
    EXPECT_NE(run.output.find("Processing caf\xc3\xa9.par...\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Creating \xc3\xa9t\xc3\xa9\\001.pcx as a 8x4 PCX file...\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Processing x\\033]0;pwned\\007\\351.par...\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Line 5: Unknown command \\033[2Jbad! (Argument was 1)\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape byte reached the terminal";
    EXPECT_EQ(run.output.find('\x07'), std::string::npos);
    EXPECT_EQ(run.output.find("\xe2\x94\x9c"), std::string::npos) << "a name read as code page 437";
    EXPECT_TRUE(file_exists(dir.file("\xc3\xa9t\xc3\xa9\x01.pcx"))) << "the file keeps its own name";
}

}  // namespace
