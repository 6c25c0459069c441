#include "engine/carried_orbits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/escape_time.h"
#include "engine/render_threads.h"

namespace {

constexpr double HORIZON = 4.0;
constexpr int16_t CYCLE = 255;
constexpr int WIDTH = 96, ROWS = 24;

// A boundary window, where counts spread over hundreds of steps.
std::vector<double> columns() {
    std::vector<double> re;
    for (int x = 0; x < WIDTH; ++x) re.push_back(-0.7454 + 0.002 * x / WIDTH);
    return re;
}
std::vector<double> rows() {
    std::vector<double> im;
    for (int r = 0; r < ROWS; ++r) im.push_back(0.1142 - 0.0015 * r / ROWS);
    return im;
}

// What one pass colours in one row, column to colour, and what it tried.
struct RowPass {
    std::map<int, int> coloured;
    int tried = 0;
};

// A pass at `limit` over pixels whose counts (from z = c) are in `counts`, after passes
// that coloured every count below `before`.
RowPass fresh_row_pass(const std::vector<int32_t>& counts, int32_t before, int32_t limit) {
    RowPass pass;
    for (int x = 0; x < WIDTH; ++x) {
        const int32_t n = counts[static_cast<size_t>(x)];
        if (n != 0 && n < before) continue;  // coloured by an earlier pass
        ++pass.tried;
        if (n != 0 && n < limit) pass.coloured[x] = escape_colour(n, limit, CYCLE);
    }
    return pass;
}

RowPass store_row_pass(const CarriedOrbits& orbits, int r) {
    RowPass pass;
    const CarriedOrbits::Coloured c = orbits.coloured(r);
    for (int k = 0; k < c.count; ++k) pass.coloured[c.x[k]] = c.colour[k];
    pass.tried = orbits.tried(r);
    return pass;
}

// The store through two passes, the second one computing after an advance that the
// workers ran meanwhile: its limit within the advance's steps (which it takes up) or
// beyond them (it goes on from there). Each pass colours what fresh passes colour.
TEST(CarriedOrbits, AnAdvanceTakenUpOrGonePastGivesWhatFreshPassesGive) {
    const std::vector<double> re = columns(), im = rows();
    std::vector<std::vector<int32_t>> counts(ROWS);
    for (int r = 0; r < ROWS; ++r)
        for (int x = 0; x < WIDTH; ++x)
            counts[static_cast<size_t>(r)].push_back(escape_steps(re[static_cast<size_t>(x)], im[static_cast<size_t>(r)],
                                                                  re[static_cast<size_t>(x)], im[static_cast<size_t>(r)],
                                                                  2000, HORIZON));
    set_render_threads(4);
    struct Case {
        int32_t second_limit;
        const char* what;
    };
    for (const Case& c : {Case{128, "taken up"}, Case{600, "gone past"}}) {
        CarriedOrbits orbits(re, im, HORIZON, CYCLE);
        orbits.begin_pass(32, 96);
        orbits.run_rows(0, ROWS);
        for (int r = 0; r < ROWS; ++r) {
            const RowPass want = fresh_row_pass(counts[static_cast<size_t>(r)], 0, 32), got = store_row_pass(orbits, r);
            ASSERT_EQ(got.coloured, want.coloured) << "first pass, row " << r;
            ASSERT_EQ(got.tried, want.tried) << "first pass, row " << r;
        }
        orbits.end_pass();
        orbits.start_advance(64, 2000);  // to 160
        orbits.begin_pass(c.second_limit, c.second_limit + 64);
        EXPECT_TRUE(orbits.computes());
        orbits.run_rows(0, ROWS);
        for (int r = 0; r < ROWS; ++r) {
            const RowPass want = fresh_row_pass(counts[static_cast<size_t>(r)], 32, c.second_limit);
            const RowPass got = store_row_pass(orbits, r);
            ASSERT_EQ(got.coloured, want.coloured) << c.what << ", row " << r;
            ASSERT_EQ(got.tried, want.tried) << c.what << ", row " << r;
        }
        orbits.end_pass();
    }
    set_render_threads(0);
}

}  // namespace
