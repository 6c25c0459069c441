// Kelmora started without an argument, its keys scripted on standard input: the menus
// read one byte per key, and at the end of the input the program ends as Alt+X ends it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

const std::string BANNER = "Kelmora v1.0 by the Kelmora developers, 2026\n\n";
const std::string ALT_F = std::string("\0\x21", 2);
const std::string ALT_O = std::string("\0\x18", 2);
const std::string ALT_X = std::string("\0\x2d", 2);
const std::string DOWN = std::string("\0\x50", 2);

int bells(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\a')); }

TEST(InterfaceRun, TheEndOfInputEndsTheMenusWithCodeZero) {
    TempDir dir;
    ProgramRun run = run_kelmora({}, dir.path(), "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, BANNER);
    run = run_kelmora({}, dir.path(), ALT_O + DOWN);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, BANNER);
}

TEST(InterfaceRun, QuitAndAltXEndWithCodeZero) {
    TempDir dir;
    for (const std::string& keys : {ALT_F + "q", ALT_F + "Q", ALT_X, ALT_O + ALT_X}) {
        // What follows the end is never read: an iteration count that would ring the bell.
        ProgramRun run = run_kelmora({}, dir.path(), keys + ALT_O + "i\b\b\b99999\r");
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output, BANNER);
    }
}

TEST(InterfaceRun, RefusedInputRingsTheBellOnTheConsole) {
    TempDir dir;
    // 32768 iterations are refused; "Render mode..." only rings.
    ProgramRun run = run_kelmora({}, dir.path(), ALT_O + "i\b\b\b32768\r" + ALT_O + "m" + ALT_F + "q");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(bells(run.output), 2);
}

TEST(InterfaceRun, TheDosShellRunsTheUsersShell) {
    TempDir dir;
    const std::string shell = dir.file("fake-shell");
    write_file(shell, "#!/bin/sh\necho shell ran > shell-ran.txt\n");
    chmod(shell.c_str(), 0755);
    const char* old = std::getenv("SHELL");
    std::string saved = old ? old : "";
    setenv("SHELL", shell.c_str(), 1);
    ProgramRun run = run_kelmora({}, dir.path(), ALT_F + "d" + ALT_F + "d" + ALT_X);
    if (old)
        setenv("SHELL", saved.c_str(), 1);
    else
        unsetenv("SHELL");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("shell-ran.txt")), "shell ran\n");
    EXPECT_EQ(run.output, BANNER + "Type \"exit\" to return to Kelmora.\nType \"exit\" to return to Kelmora.\n");
}

}  // namespace
