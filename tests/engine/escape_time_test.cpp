#include "engine/escape_time.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    double cr, ci;
    int32_t limit;
    int16_t last_color;
    int32_t steps;
    int16_t colour;
};

TEST(EscapeTime, WorkedExamples) {
    const EscapeCase cases[] = {
        {0.0, 0.0, 100, 186, 100, 0},     // inside the set: never escapes
        {0.0, 0.0, 1, 186, 1, 0},
        {2.0, 2.0, 100, 186, 0, 0},       // leaves on the first step: colour 0
        {0.5, 0.0, 100, 186, 3, 3},       // 0.75, 1.0625, 1.6289…, 3.1533…
        {0.5, 0.0, 100, 3, 3, 1},         // a multiple of last_color gives 1, not 0
        {0.5, 0.0, 0, 186, 0, 0},         // limit 0: not escaped
        {0.5, 0.0, 3, 186, 3, 0},         // escapes at the limit's step: counted as inside
    };
    for (const EscapeCase& c : cases) {
        int32_t steps = escape_steps(c.cr, c.ci, c.cr, c.ci, c.limit, 4.0);
        EXPECT_EQ(steps, c.steps) << c.cr << "," << c.ci << " limit " << c.limit;
        EXPECT_EQ(escape_colour(steps, c.limit, c.last_color), c.colour) << c.cr << "," << c.ci;
    }
}

TEST(EscapeTime, ZeroThresholdMakesEveryMovingPointLeaveAtOnce) {
    EXPECT_EQ(escape_steps(0.1, 0.1, 0.1, 0.1, 50, 0.0), 0);
    EXPECT_EQ(escape_colour(0, 50, 186), 0);
}

TEST(EscapeTime, JuliaStepAddsTheConstant) {
    // z = 0 with constant (0.5, 0): the same orbit as c = 0.5 one step later.
    EXPECT_EQ(escape_steps(0.0, 0.0, 0.5, 0.0, 100, 4.0), 4);
}

TEST(EscapeTime, PixelMappingIsComputedFromTheWindow) {
    EXPECT_DOUBLE_EQ(pixel_real(-2.0, 2.0, 0, 360), -2.0);
    EXPECT_EQ(pixel_real(-2.0, 2.0, 90, 360), -2.0 + (90.0 * 4.0) / 360.0);
    EXPECT_DOUBLE_EQ(pixel_imag(-2.0, 2.0, 0, 480), 2.0);
    EXPECT_EQ(pixel_imag(-2.0, 2.0, 479, 480), 2.0 - (479.0 * 4.0) / 480.0);
}

}  // namespace
