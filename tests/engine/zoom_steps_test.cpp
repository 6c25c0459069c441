// The window of each frame of a zoom run: equal edge steps by default, one shrinking
// factor per frame with `zoom steps: geometric`, and either worked out for any frame
// on its own.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/zoom_steps.h"
#include "support/test_support.h"

namespace {

ZoomRun seahorse_run(int frames, int16_t rule) {
    ZoomRun run;
    run.start = {-2.0, 1.0, -1.125, 1.125};
    run.destination = {-0.74371978, -0.74356978, 0.13176900, 0.13188150};  // 20000 times smaller
    run.frames = frames;
    run.rule = rule;
    run.step = {(run.destination.xmin - run.start.xmin) / frames, (run.destination.xmax - run.start.xmax) / frames,
                (run.destination.ymin - run.start.ymin) / frames, (run.destination.ymax - run.start.ymax) / frames};
    return run;
}

double width(const PlaneWindow& w) { return w.xmax - w.xmin; }
double height(const PlaneWindow& w) { return w.ymax - w.ymin; }

bool same(const PlaneWindow& a, const PlaneWindow& b) {
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

TEST(ZoomSteps, GeometricFramesShrinkByOneFactorAndEndAtTheDestination) {
    const ZoomRun run = seahorse_run(30, ZOOM_STEPS_GEOMETRIC);
    EXPECT_TRUE(same(zoom_frame_view(run, 0).window, run.start));
    EXPECT_TRUE(same(zoom_frame_view(run, 29).window, run.destination));
    EXPECT_TRUE(same(zoom_frame_view(run, 30).window, run.destination));  // where the run leaves the state

    const double factor = std::pow(width(run.destination) / width(run.start), 1.0 / 29);
    for (int k = 0; k + 1 < 30; ++k) {
        const PlaneWindow a = zoom_frame_view(run, k).window, b = zoom_frame_view(run, k + 1).window;
        EXPECT_NEAR(width(b) / width(a), factor, 1e-12 * factor) << k;
        EXPECT_NEAR(height(b) / height(a), factor, 1e-12 * factor) << k;
    }
    // Each frame is the one before scaled about one fixed point of the plane, which
    // keeps its place in the picture: the zoom glides instead of sliding sideways.
    const double r = width(run.destination) / width(run.start);
    const double c0 = (run.start.xmin + run.start.xmax) / 2, c1 = (run.destination.xmin + run.destination.xmax) / 2;
    const double fixed = (c1 - r * c0) / (1 - r);
    const double place = (fixed - run.start.xmin) / width(run.start);
    for (int k = 1; k < 30; ++k) {
        const PlaneWindow w = zoom_frame_view(run, k).window;
        EXPECT_NEAR((fixed - w.xmin) / width(w), place, 1e-6) << k;
    }
}

TEST(ZoomSteps, LinearFramesAddTheStepsAsTheRunAlwaysHas) {
    const ZoomRun run = seahorse_run(7, ZOOM_STEPS_LINEAR);
    PlaneWindow w = run.start;
    for (int k = 0; k <= 7; ++k) {
        EXPECT_TRUE(same(zoom_frame_view(run, k).window, w)) << k;
        w.xmin += run.step.xmin;
        w.xmax += run.step.xmax;
        w.ymin += run.step.ymin;
        w.ymax += run.step.ymax;
    }
    ZoomRun horizon = run;
    horizon.horizon = 4;
    horizon.horizon_step = 0.5;
    EXPECT_EQ(zoom_frame_view(horizon, 3).event_horizon, 5.5);
}

TEST(ZoomSteps, SpecialRuns) {
    // A pan keeps its width: the centre moves in equal steps.
    ZoomRun pan = seahorse_run(5, ZOOM_STEPS_GEOMETRIC);
    pan.destination = {0.0, 3.0, -1.125, 1.125};
    const PlaneWindow middle = zoom_frame_view(pan, 2).window;
    EXPECT_DOUBLE_EQ(middle.xmin, -1.0);
    EXPECT_DOUBLE_EQ(middle.xmax, 2.0);
    EXPECT_TRUE(same(zoom_frame_view(pan, 4).window, pan.destination));
    // One frame: the start, and the destination once the run is over.
    const ZoomRun one = seahorse_run(1, ZOOM_STEPS_GEOMETRIC);
    EXPECT_TRUE(same(zoom_frame_view(one, 0).window, one.start));
    EXPECT_TRUE(same(zoom_frame_view(one, 1).window, one.destination));
}

// Through the command line: the first and last frames of a geometric run are the
// pictures of the start and of the destination window.
TEST(ZoomStepsProgram, AGeometricRunStartsAtTheStartAndEndsAtTheDestination) {
    TempDir dir;
    const std::string size = "width: 40\nheight: 30\niterations: 300\n";
    write_file(dir.file("z.par"), "mode: zoom\nfile: z\nframes: 30\nzoom steps: geometric\n" + size +
                                      "x1: -2\nx2: 1\ny1: -1.125\ny2: 1.125\n"
                                      "fraxmin_d: -0.74371978\nfraxmax_d: -0.74356978\n"
                                      "fraymin_d: 0.131769\nfraymax_d: 0.1318815\n");
    write_file(dir.file("start.par"), "mode: disk\nfile: start.pcx\n" + size + "x1: -2\nx2: 1\ny1: -1.125\ny2: 1.125\n");
    write_file(dir.file("end.par"), "mode: disk\nfile: end.pcx\n" + size +
                                        "x1: -0.74371978\nx2: -0.74356978\ny1: 0.131769\ny2: 0.1318815\n");
    for (const char* par : {"z.par", "start.par", "end.par"}) {
        ProgramRun run = run_kelmora({"--quiet", par}, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.output;
    }
    EXPECT_EQ(read_file(dir.file("z0000.pcx")), read_file(dir.file("start.pcx")));
    EXPECT_EQ(read_file(dir.file("z0029.pcx")), read_file(dir.file("end.pcx")));
    EXPECT_NE(read_file(dir.file("z0028.pcx")), read_file(dir.file("end.pcx")));

    // An unknown rule is refused as an unknown mode is.
    write_file(dir.file("bad.par"), "mode: zoom\nfile: z\nframes: 3\nzoom steps: spiral\n");
    ProgramRun run = run_kelmora({"bad.par"}, dir.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Line 4: Unknown argument spiral for command zoom steps!"), std::string::npos) << run.output;
}

}  // namespace
