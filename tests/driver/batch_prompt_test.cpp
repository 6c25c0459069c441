// The batch's key prompt never waits for a key that cannot come.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/entry.h"
#include "state/program_state.h"
#include "platform/keyboard.h"
#include "support/pcx_decode.h"
#include "support/test_support.h"

namespace {

void no_keys(bool) {}

TEST(BatchPrompt, AFileThatVanishedBeforeItsTurnIsSkippedAfterThePrompt) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    write_file("a.par", "mode: disk\nfile: a.pcx\nwidth: 4\nheight: 2\n");
    write_file("b.par", "mode: disk\nfile: b.pcx\nwidth: 4\nheight: 2\n");
    fresh_program_state();
    set_text(state().cfg_wildcard, "*.par");
    ASSERT_EQ(parms_used(), 1);
    std::remove("a.par");  // found by the search, gone when it is opened

    kb_clear();
    kb_set_pump(no_keys);
    kb_mark_input_ended(true);  // standard input at its end: the prompt returns at once
    bool finished = false;
    std::string out = capture_output([&] { finished = run_batch(); });
    kb_mark_input_ended(false);
    kb_set_pump(nullptr);

    EXPECT_TRUE(finished);
    EXPECT_EQ(out.substr(0, 64), "Unable to open parameter file a.par!\nPress a key to continue...\n");
    EXPECT_NE(out.find("\nProcessing b.par..."), std::string::npos);
    EXPECT_TRUE(read_pcx("b.pcx").valid);
}

}  // namespace
