/*
 * Calls the program's entry point in-process with a faked processor query, then checks its exit
 * code and printed text.
 */
#include "driver/entry.h"

#include <gtest/gtest.h>

#include "state/program_state.h"
#include "support/test_support.h"

namespace {

TEST(ProgramEntry, ProcessorsBelowThe386AreRefusedBeforeTheBanner) {
    fresh_program_state();
    set_cpu_query([]() -> int16_t { return 3; });
    char name[] = "kelmora";
    char* argv[] = {name, nullptr};
    int code = 0;
    std::string out = capture_output([&] { code = kelmora_main(1, argv); });
    // Undone here so the faked processor doesn't carry over into later tests.
    set_cpu_query(nullptr);
    EXPECT_EQ(code, 3);
    // Compares the whole output, so a banner printed before the refusal would fail here.
    EXPECT_EQ(out,
              "Sorry, but you need a 386 or better to run this program.\n"
              "Besides, it'd be insane to run this on a 286!!\n\n");
}

}  // namespace
