// Every path of the many-point kernel against escape_steps itself: the same count and
// the same colour for every point, over windows chosen to reach each part of the lane
// machine (early leavers, long blocks, limits inside a block, thresholds below 4, |c|
// near and beyond 2, Julia constants, NaN orbits) and over shapes (odd widths, one
// row, one point, scattered lists).
#include "engine/escape_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/escape_time.h"

namespace {

struct Window {
    const char* name;
    double xmin, xmax, ymin, ymax;
    int width, height;
    double horizon;
    bool julia = false;
    double jr = 0, ji = 0;
};

const Window WINDOWS[] = {
    {"full view", -2.0, 1.0, -1.5, 1.5, 61, 47, 4.0},
    {"boundary, 1e-13 wide", -0.743643887037151, -0.743643887037151 + 1e-13, 0.131825904205330,
     0.131825904205330 + 1e-13, 23, 19, 4.0},
    {"seahorse valley", -0.75, -0.74, 0.1, 0.11, 37, 29, 4.0},
    {"inside the cardioid", -0.3, 0.1, -0.2, 0.2, 9, 7, 4.0},
    {"antenna tip near -2", -2.00001, -1.99999, -1e-5, 1e-5, 31, 11, 4.0},
    // Survivors on both sides of the |c| margin within one group of lanes: some run in
    // lanes, the others go to the reference, each to its own output.
    {"survivors either side of the |c| margin", -1.99999999 - 4e-8, -1.99999999 + 4e-8, -3e-8, 3e-8, 29, 7, 4.0},
    {"|c| beyond 2", 1.9, 3.5, 1.5, 3.0, 41, 13, 4.0},
    {"|c| beyond 2, horizon 100", -3.0, 3.0, -3.0, 3.0, 43, 31, 100.0},
    {"horizon 0", -2.0, 1.0, -1.5, 1.5, 33, 21, 0.0},
    {"horizon 2.5", -2.0, 1.0, -1.5, 1.5, 33, 21, 2.5},
    // Real orbits of the antenna swing past a low threshold and back inside it.
    {"antenna, horizon 2.5", -2.0, -1.4, -1e-3, 1e-3, 45, 10, 2.5},
    {"antenna, horizon 3.99", -2.0, -1.4, -1e-3, 1e-3, 45, 10, 3.99},
    {"horizon 1e6", -2.0, 1.0, -1.5, 1.5, 33, 21, 1e6},
    {"negative horizon", -2.0, 1.0, -1.5, 1.5, 13, 5, -1.0},
    {"overflowing orbits", 1e150, 1e200, 1e150, 1e200, 17, 9, 4.0},
    // Pixels so far out that the first step overflows to NaN, which never counts as
    // out: those orbits never leave.
    {"julia, overflowing start", 1e150, 1e200, 1e150, 1e200, 17, 9, 4.0, true, -0.8, 0.156},
    {"julia of the animate example", -1.6, 1.6, -1.2, 1.2, 39, 29, 4.0, true, -0.8, 0.156},
    {"julia near the boundary", -0.2, 0.2, -0.2, 0.2, 29, 17, 4.0, true, -0.7269, 0.1889},
    {"julia, constant of modulus 2", -1.6, 1.6, -1.2, 1.2, 27, 19, 4.0, true, -2.0, 0.0},
    {"julia, constant beyond 2", -1.6, 1.6, -1.2, 1.2, 27, 19, 4.0, true, 1.5, 2.0},
    {"julia, horizon 0.5", -1.6, 1.6, -1.2, 1.2, 27, 19, 0.5, true, -0.8, 0.156},
    {"one row", -2.0, 1.0, -1.5, 1.5, 101, 1, 4.0},
    {"one column", -2.0, 1.0, -1.5, 1.5, 1, 53, 4.0},
    {"one point", -0.1, 0.1, -0.1, 0.1, 1, 1, 4.0},
};

const int32_t LIMITS[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 256, 1000};
const int16_t CYCLES[] = {186, 1, 3, 255, 256};

WindowGrid grid_of(const Window& w) {
    return window_grid(w.xmin, w.xmax, w.ymin, w.ymax, w.width, w.height);
}

EscapeParams params_of(const Window& w, int32_t limit, int16_t cycle) {
    EscapeParams p;
    p.limit = limit;
    p.event_horizon = w.horizon;
    p.last_color = cycle;
    p.julia = w.julia;
    p.julia_re = w.jr;
    p.julia_im = w.ji;
    return p;
}

// What the renderers computed inline before: escape_steps per pixel.
int32_t reference_steps(const Window& w, const EscapeParams& p, double re, double im) {
    return w.julia ? escape_steps(re, im, w.jr, w.ji, p.limit, p.event_horizon)
                   : escape_steps(re, im, re, im, p.limit, p.event_horizon);
}

std::vector<KernelPath> fast_paths() {
    std::vector<KernelPath> paths{KernelPath::portable};
    if (kernel_path_available(KernelPath::avx2)) paths.push_back(KernelPath::avx2);
    return paths;
}

// The first point where a path's result differs from the reference, as a message.
template <class T>
std::string first_difference(const std::vector<T>& want, const std::vector<T>& got) {
    for (size_t k = 0; k < want.size(); ++k)
        if (want[k] != got[k])
            return "point " + std::to_string(k) + ": " + std::to_string(got[k]) + " instead of " +
                   std::to_string(want[k]);
    return "";
}

TEST(EscapeKernel, EveryPathCountsExactlyAsTheReference) {
    for (const Window& w : WINDOWS) {
        const WindowGrid g = grid_of(w);
        const EscapePoints pts = g.points();
        for (int32_t limit : LIMITS) {
            const EscapeParams p = params_of(w, limit, 186);
            std::vector<int32_t> want(pts.count);
            for (size_t k = 0; k < pts.count; ++k)
                want[k] = reference_steps(w, p, g.re[k % g.re.size()], g.im[k / g.re.size()]);
            std::vector<int32_t> scalar(pts.count, -7);
            escape_steps_points(pts, p, scalar.data(), KernelPath::scalar);
            EXPECT_EQ(first_difference(want, scalar), "") << w.name << ", limit " << limit << ", scalar";
            for (KernelPath path : fast_paths()) {
                std::vector<int32_t> got(pts.count, -7);
                escape_steps_points(pts, p, got.data(), path);
                EXPECT_EQ(first_difference(want, got), "")
                    << w.name << ", limit " << limit << ", " << kernel_path_name(path);
            }
        }
    }
}

// A pass that goes on from the last: every point runs to a first limit, and those that
// reach it go on from their carried z to a second. The counts added up, and the z left
// at each limit, are bit for bit those of the reference run to that limit at once; the
// splits put the first limit before, at and after the probe's early steps and the
// second on and off the sub-blocks' bounds.
TEST(EscapeKernel, CarriedOrbitsGoOnExactlyAsAFreshStart) {
    const std::pair<int32_t, int32_t> SPLITS[] = {{1, 2},    {7, 16},   {12, 44},  {20, 52},   {31, 63},
                                                  {32, 64},  {32, 96},  {33, 97},  {45, 301},  {100, 356}};
    for (const Window& w : WINDOWS) {
        const WindowGrid g = grid_of(w);
        std::vector<double> re, im;
        for (double y : g.im)
            for (double x : g.re) {
                re.push_back(x);
                im.push_back(y);
            }
        for (const auto& [first, second] : SPLITS) {
            EscapeParams p = params_of(w, second, 186);
            std::vector<int32_t> want(re.size());
            std::vector<double> want_zr(re.size()), want_zi(re.size());
            for (size_t k = 0; k < re.size(); ++k) {
                want_zr[k] = re[k];
                want_zi[k] = im[k];
                want[k] = escape_orbit(want_zr[k], want_zi[k], w.julia ? w.jr : re[k], w.julia ? w.ji : im[k],
                                       second, w.horizon);
            }
            for (KernelPath path : {KernelPath::scalar, KernelPath::portable, KernelPath::avx2}) {
                if (!kernel_path_available(path)) continue;
                const std::string where = std::string(w.name) + ", " + std::to_string(first) + " then " +
                                          std::to_string(second) + ", " + kernel_path_name(path);
                // The first pass, from z at each point: given as the points' own z, or
                // as the grid of points itself (then the orbits are only written).
                const bool as_grid = first % 2 == 0;
                std::vector<double> zr = re, zi = im;
                if (as_grid) zr.assign(re.size(), std::nan("")), zi.assign(re.size(), std::nan(""));
                std::vector<int32_t> steps(re.size(), -7);
                EscapePoints all = as_grid ? g.points() : EscapePoints{};
                if (!as_grid) {
                    all.re = re.data();
                    all.im = im.data();
                    all.count = re.size();
                }
                p.limit = first;
                EscapeOrbits start{zr.data(), zi.data()};
                start.from_points = as_grid;
                escape_steps_orbits(all, start, p, steps.data(), path);
                // The second, over the points that reached the first limit.
                std::vector<size_t> on;
                std::vector<double> cr, ci, kr, ki;
                for (size_t k = 0; k < re.size(); ++k) {
                    if (steps[k] < first) continue;
                    on.push_back(k);
                    cr.push_back(re[k]);
                    ci.push_back(im[k]);
                    kr.push_back(zr[k]);
                    ki.push_back(zi[k]);
                }
                std::vector<int32_t> more(on.size(), -7);
                EscapePoints rest;
                rest.re = cr.data();
                rest.im = ci.data();
                rest.count = on.size();
                p.limit = second - first;
                escape_steps_orbits(rest, EscapeOrbits{kr.data(), ki.data()}, p, more.data(), path);
                std::vector<int32_t> got = steps;
                for (size_t n = 0; n < on.size(); ++n) got[on[n]] = first + more[n];
                EXPECT_EQ(first_difference(want, got), "") << where;
                size_t wrong_z = 0;
                for (size_t n = 0; n < on.size(); ++n) {
                    if (got[on[n]] < second) continue;
                    const bool same = std::memcmp(&kr[n], &want_zr[on[n]], sizeof(double)) == 0 &&
                                      std::memcmp(&ki[n], &want_zi[on[n]], sizeof(double)) == 0;
                    wrong_z += same ? 0 : 1;
                }
                EXPECT_EQ(wrong_z, 0u) << where;
            }
        }
    }
}

TEST(EscapeKernel, ColoursAreTheReferenceMappingForEveryCycleLength) {
    for (const Window& w : WINDOWS) {
        const WindowGrid g = grid_of(w);
        const EscapePoints pts = g.points();
        for (int16_t cycle : CYCLES) {
            for (int32_t limit : {0, 1, 17, 300}) {
                const EscapeParams p = params_of(w, limit, cycle);
                std::vector<unsigned char> want(pts.count);
                for (size_t k = 0; k < pts.count; ++k) {
                    int32_t n = reference_steps(w, p, g.re[k % g.re.size()], g.im[k / g.re.size()]);
                    want[k] = static_cast<unsigned char>(escape_colour(n, limit, cycle));
                }
                for (KernelPath path : {KernelPath::scalar, KernelPath::portable, KernelPath::avx2}) {
                    if (!kernel_path_available(path)) continue;
                    std::vector<unsigned char> got(pts.count, 77);
                    escape_colours_points(pts, p, got.data(), path);
                    EXPECT_EQ(first_difference(want, got), "")
                        << w.name << ", limit " << limit << ", cycle " << cycle << ", " << kernel_path_name(path);
                }
            }
        }
    }
}

// Counts up to the highest limit, each a multiple of the cycle and its neighbours: the
// colour mapping's remainder must be exact all the way.
TEST(EscapeKernel, ColourMappingHoldsUpToTheHighestLimit) {
    // Just right of the cusp at 0.25 a point c = 0.25 + e leaves after about
    // pi / sqrt(e) steps: this sweep leaves at every count from about 50 to the limit.
    std::vector<double> re, im;
    const int n = 2000;
    for (int k = 1; k <= n; ++k) {
        const double u = static_cast<double>(k) / n;
        re.push_back(0.25 + 4e-3 * u * u);
        im.push_back(0.0);
    }
    EscapePoints pts;
    pts.re = re.data();
    pts.im = im.data();
    pts.count = re.size();
    for (int16_t cycle : {int16_t{1}, int16_t{7}, int16_t{186}, int16_t{256}, int16_t{32767}}) {
        EscapeParams p;
        p.limit = 32767;
        p.last_color = cycle;
        std::vector<unsigned char> want(pts.count), got(pts.count);
        escape_colours_points(pts, p, want.data(), KernelPath::scalar);
        for (KernelPath path : fast_paths()) {
            escape_colours_points(pts, p, got.data(), path);
            EXPECT_EQ(first_difference(want, got), "") << "cycle " << cycle << ", " << kernel_path_name(path);
        }
    }
}

TEST(EscapeKernel, HighestLimitInsideAndOnTheBoundary) {
    const Window windows[] = {
        {"inside", -0.1, 0.1, -0.1, 0.1, 5, 3, 4.0},
        {"boundary", -0.7436447860 - 1e-6, -0.7436447860 + 1e-6, 0.1318252536 - 1e-6, 0.1318252536 + 1e-6, 9, 7,
         4.0},
        {"julia", -0.2, 0.2, -0.2, 0.2, 7, 5, 4.0, true, -0.7269, 0.1889},
    };
    for (const Window& w : windows) {
        const WindowGrid g = grid_of(w);
        const EscapePoints pts = g.points();
        const EscapeParams p = params_of(w, 32767, 186);
        std::vector<int32_t> want(pts.count), got(pts.count);
        escape_steps_points(pts, p, want.data(), KernelPath::scalar);
        for (KernelPath path : fast_paths()) {
            escape_steps_points(pts, p, got.data(), path);
            EXPECT_EQ(first_difference(want, got), "") << w.name << ", " << kernel_path_name(path);
        }
    }
}

// The screen renderer's passes hand in scattered pixels as a list.
TEST(EscapeKernel, ListsOfScatteredPointsMatchTheGrid) {
    const Window& w = WINDOWS[0];
    const WindowGrid g = grid_of(w);
    std::vector<double> re, im;
    std::vector<size_t> picked;
    for (size_t k = 0; k < g.re.size() * g.im.size(); k += 1 + k % 5) {
        picked.push_back(k);
        re.push_back(g.re[k % g.re.size()]);
        im.push_back(g.im[k / g.re.size()]);
    }
    EscapePoints list;
    list.re = re.data();
    list.im = im.data();
    list.count = re.size();
    const EscapePoints grid = g.points();
    const EscapeParams p = params_of(w, 256, 186);
    std::vector<int32_t> whole(grid.count);
    escape_steps_points(grid, p, whole.data(), KernelPath::scalar);
    for (KernelPath path : {KernelPath::scalar, KernelPath::portable, KernelPath::avx2}) {
        if (!kernel_path_available(path)) continue;
        std::vector<int32_t> got(list.count);
        escape_steps_points(list, p, got.data(), path);
        for (size_t n = 0; n < picked.size(); ++n)
            ASSERT_EQ(got[n], whole[picked[n]]) << "point " << picked[n] << ", " << kernel_path_name(path);
    }
}

// The kernel chooses how new points start from how many recent ones left within their
// first steps: all, none, one in ten, four in ten and none again along one list, so
// every way of starting meets points that suit it and points that do not.
TEST(EscapeKernel, PointsThatLeaveEarlyComingAndGoingAlongAList) {
    std::vector<double> re, im;
    auto segment = [&](int points, int leave_every) {
        for (int k = 0; k < points; ++k) {
            const double u = static_cast<double>(re.size() % 977) / 977.0;
            if (leave_every > 0 && k % leave_every == 0) {
                re.push_back(1.2 + 0.5 * u);  // leaves within two steps, |c| < 2
                im.push_back(0.3 * u);
            } else {
                re.push_back(-0.7436447860 + 2e-4 * u);  // boundary: hundreds of steps
                im.push_back(0.1318252536 + 1e-4 * u);
            }
        }
    };
    segment(3000, 1);
    segment(3000, 0);
    segment(3000, 10);
    segment(3000, 2);
    segment(3000, 0);
    segment(500, 1);
    EscapePoints list;
    list.re = re.data();
    list.im = im.data();
    list.count = re.size();
    for (int32_t limit : {40, 100, 2000}) {
        EscapeParams p;
        p.limit = limit;
        std::vector<int32_t> want(list.count), got(list.count);
        escape_steps_points(list, p, want.data(), KernelPath::scalar);
        for (KernelPath path : fast_paths()) {
            escape_steps_points(list, p, got.data(), path);
            EXPECT_EQ(first_difference(want, got), "") << "limit " << limit << ", " << kernel_path_name(path);
        }
    }
}

TEST(EscapeKernel, NoPointsWritesNothing) {
    EscapePoints none;
    EscapeParams p;
    p.limit = 100;
    int32_t untouched = 5;
    escape_steps_points(none, p, &untouched);
    EXPECT_EQ(untouched, 5);
}

TEST(EscapeKernel, ThresholdsThatAreNotNumbers) {
    const double horizons[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double horizon : horizons) {
        Window w{"special", -2.0, 1.0, -1.5, 1.5, 21, 13, horizon};
        const WindowGrid g = grid_of(w);
        const EscapePoints pts = g.points();
        const EscapeParams p = params_of(w, 40, 186);
        std::vector<int32_t> want(pts.count), got(pts.count);
        escape_steps_points(pts, p, want.data(), KernelPath::scalar);
        for (KernelPath path : fast_paths()) {
            escape_steps_points(pts, p, got.data(), path);
            EXPECT_EQ(first_difference(want, got), "") << horizon << ", " << kernel_path_name(path);
        }
    }
}

TEST(EscapeKernel, BestPathIsAvailableAndNamed) {
    EXPECT_TRUE(kernel_path_available(best_kernel_path()));
    EXPECT_TRUE(kernel_path_available(KernelPath::scalar));
    EXPECT_TRUE(kernel_path_available(KernelPath::portable));
    EXPECT_STREQ(kernel_path_name(KernelPath::avx2), "avx2");
    EXPECT_EQ(best_kernel_path() == KernelPath::avx2, kernel_path_available(KernelPath::avx2));
}

}  // namespace
