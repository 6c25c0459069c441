/*
 * Checks how set_resolution turns scr_width and scr_height in the shared program state into a
 * video type and a mode number. Its result says whether the size is known, and both outcomes
 * change the state.
 */
#include "display/resolution_table.h"

#include <gtest/gtest.h>

#include "state/program_state.h"

namespace {

TEST(ResolutionTable, SizesMapToFamiliesAndModes) {
    struct Case {
        int16_t width, height;
        int16_t result, video_type, mode;
    };
    const Case cases[] = {
        {640, 480, 1, 1, 0x101}, {1280, 1024, 1, 1, 0x107}, {256, 400, 1, 0, 12},
        {360, 480, 1, 0, 8},     {376, 564, 1, 0, 11},      {320, 200, 1, 0, 0},
        {320, 201, 0, 0, 8},     {1280, 960, 0, 0, 8},
    };
    for (const Case& c : cases) {
        // Without a fresh state the row before would show through: 320x201 expects mode 8,
        // although 320x200 has just set mode 0.
        fresh_program_state();
        ProgramState& s = state();
        s.scr_width = c.width;
        s.scr_height = c.height;
        EXPECT_EQ(set_resolution(), c.result) << c.width << "x" << c.height;
        EXPECT_EQ(s.video_type, c.video_type) << c.width << "x" << c.height;
        EXPECT_EQ(s.screen_resolution, c.mode) << c.width << "x" << c.height;
        EXPECT_EQ(s.box_width, c.result ? 20 : 30);
    }
}

TEST(ResolutionTable, AFailedCallLeavesTheModeXFamilyAndTheOldMode) {
    fresh_program_state();
    ProgramState& s = state();
    s.scr_width = 800;
    s.scr_height = 600;
    ASSERT_EQ(set_resolution(), 1);
    s.scr_width = s.scr_height = 100;
    EXPECT_EQ(set_resolution(), 0);
    EXPECT_EQ(s.video_type, 0);
    // After a refusal the type and the mode no longer belong together, so a caller must go by the
    // result.
    EXPECT_EQ(s.screen_resolution, 0x103);
}

}  // namespace
