#include "engine/screen_render.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "display/display_ops.h"
#include "state/program_state.h"
#include "state/render_modes.h"
#include "engine/carried_orbits.h"
#include "engine/deep_render.h"
#include "engine/escape_kernel.h"
#include "engine/escape_time.h"
#include "engine/plane_mapping.h"
#include "engine/render_threads.h"
#include "engine/row_pipeline.h"
#include "platform/keyboard.h"
#include "platform/vga_dac.h"

int16_t pass_start_limit = 0;

namespace {

constexpr int32_t FIRST_LIMIT = 32;
constexpr int32_t LIMIT_STEP = 32;
constexpr int32_t HIGHEST_LIMIT = 32767;  // limits saturate here instead of wrapping
constexpr float GOOD_FIRST_PASS = 0.5f;
constexpr float WORTH_GOING_ON = 0.04f;
constexpr float NO_BEST_AFTER_GOOD_FIRST_PASS = 200.0f;
// Steps a computing pass takes beyond its limit: two passes' worth at first, twice as
// many after each computing pass while the passes colour plenty or none (then the
// limit doubles), so that a long run of passes seldom computes; two passes' worth
// again once a pass colours few, for the end may then be near and steps beyond it are
// lost.
constexpr int32_t LOOK_AHEAD = 2 * LIMIT_STEP;
constexpr int32_t MAX_LOOK_AHEAD = 32 * LIMIT_STEP;
constexpr float SURE_TO_GO_ON = 2 * WORTH_GOING_ON;

struct PassCounts {
    unsigned long tried = 0;
    unsigned long successes = 0;
};

// A pass's work, counted in steps: a pixel costs the steps it may take, and its visit
// or the taking of its known count as many steps as that costs. Jobs of whole rows
// share it, about JOBS_PER_THREAD per worker, each between SMALLEST_JOB and
// LARGEST_JOB steps: enough that handing a job over costs little beside it, small
// enough that the last jobs of a pass leave few workers idle. Passes with less work
// than a wake-up of the workers costs run on this thread.
constexpr int JOBS_PER_THREAD = 4;
constexpr double SMALLEST_JOB = 65536;
constexpr double LARGEST_JOB = 1572864;
constexpr double WORK_FOR_WORKERS = 262144;
constexpr int32_t VISIT_STEPS = 16;
constexpr int32_t TAKE_STEPS = 2;
// A row where a pass colours at least one pixel in DENSE_ROW is copied whole.
constexpr int DENSE_ROW = 16;

// Runs of whole rows sharing a pass's work (row r has work[r] pixels of steps_each
// steps): the first row of each, and the end.
std::vector<int> cut_jobs(const std::vector<int>& work, long total, int32_t steps_each) {
    const int threads = render_threads();
    const int rows = static_cast<int>(work.size());
    const double steps = static_cast<double>(total) * steps_each;
    const double job = std::clamp(steps / (JOBS_PER_THREAD * threads), SMALLEST_JOB, LARGEST_JOB) / steps_each;
    std::vector<int> first{0};
    if (threads > 1 && steps >= WORK_FOR_WORKERS) {
        long held = 0;
        for (int r = 0; r < rows; ++r) {
            if (static_cast<double>(held) >= job) {
                first.push_back(r);
                held = 0;
            }
            held += work[static_cast<size_t>(r)];
        }
    }
    first.push_back(rows);
    return first;
}

// When the next pass only takes known counts, and few enough for this thread alone,
// the workers run the orbits on for the pass after it that computes.
void advance_if_idle(CarriedOrbits& orbits, int32_t next_limit, int32_t look_ahead, int32_t end_limit) {
    if (next_limit > orbits.carried()) return;
    long known = 0;
    for (int r = 0; r < orbits.rows(); ++r) known += orbits.known(r);
    if (static_cast<double>(known) * TAKE_STEPS >= WORK_FOR_WORKERS) return;
    orbits.start_advance(look_ahead, std::min(end_limit - 1, HIGHEST_LIMIT));
}

// Kept on purpose: every pixel computed leaves its point in cx/cy (the Julia
// constant's fields) and its place in scr_x/scr_y, so after an explorer render cx/cy
// hold the last computed pixel's point; a snapshot ("s") writes them as its "cx:" and
// "cy:" lines. A pass leaves those of the last pixel of the last row it tried pixels in.
void leave_last_point(const CarriedOrbits& orbits, int r, int first_row) {
    if (r < 0) return;
    ProgramState& s = state();
    const int x = orbits.last_tried_column(r);
    s.cx = orbits.column_re(x);
    s.cy = orbits.row_im(r);
    s.scr_x = static_cast<int16_t>(x);
    s.scr_y = static_cast<int16_t>(first_row + r);
}

// One pass at limit L over the pixels still at colour 0, each going on from the orbit
// the last pass left; false when a key stopped it. The workers run jobs of rows ahead
// while this thread draws the finished rows in order and polls the keyboard after each
// row, as a single thread would. A pass that only takes known counts costs about as
// little as the pixels it colours.
bool run_pass(CarriedOrbits& orbits, int32_t limit, int32_t ahead, int first_row, PassCounts& counts) {
    orbits.begin_pass(limit, ahead);
    // A computing pass visits every pending pixel; one that takes known counts only
    // those with a count known.
    const bool computes = orbits.computes();
    std::vector<int> work(static_cast<size_t>(orbits.rows()));
    long total = 0;
    for (int r = 0; r < orbits.rows(); ++r)
        total += work[static_cast<size_t>(r)] = computes ? orbits.pending(r) : orbits.known(r);
    const std::vector<int> jobs = cut_jobs(work, total, computes ? orbits.steps_to_take() + VISIT_STEPS : TAKE_STEPS);
    const int job_count = static_cast<int>(jobs.size()) - 1;
    // The workers see only the store and the job list, never the program state.
    auto run_jobs = [&orbits, &jobs](int first, int count, unsigned char*) {
        for (int j = first; j < first + count; ++j)
            orbits.run_rows(jobs[static_cast<size_t>(j)], jobs[static_cast<size_t>(j) + 1]);
    };
    std::optional<RowPipeline> pipeline;
    if (job_count > 1) pipeline.emplace(job_count, 0, run_jobs, 1);

    int job = -1, last_row = -1;
    for (int r = 0; r < orbits.rows(); ++r) {
        if (r == jobs[static_cast<size_t>(job) + 1]) {
            ++job;
            if (pipeline)
                pipeline->row(job);
            else
                run_jobs(job, 1, nullptr);
        }
        const int tried = orbits.tried(r);
        // The pixels that stayed at colour 0 are left as they are: writing 0 over 0.
        const CarriedOrbits::Coloured coloured = orbits.coloured(r);
        counts.tried += static_cast<unsigned long>(tried);
        counts.successes += static_cast<unsigned long>(coloured.count);
        if (coloured.count > 0 && coloured.count >= orbits.columns() / DENSE_ROW)
            display_put_row(first_row + r, orbits.picture(r), orbits.columns());
        else
            display_put_pixels(first_row + r, coloured.x, coloured.colour, coloured.count);
        if (tried > 0) last_row = r;
        if (kb_hit()) {
            leave_last_point(orbits, last_row, first_row);
            while (kb_hit()) kb_getch();
            return false;
        }
    }
    leave_last_point(orbits, last_row, first_row);
    orbits.end_pass();
    return true;
}

// One pass of a deep view at limit L over the pixels still at colour 0, found on the
// screen; false when a key stopped it. Its pixels go by their differences from the
// view's centre, against the reference orbit that all passes of the render share, and
// each pass starts them again (their orbits are not carried). The workers run rows
// ahead while this thread writes the finished rows to the screen in order and polls the
// keyboard after each, as a single thread would.
bool run_deep_pass(int32_t limit, int width, int height, int first_row, const DeepFrame& deep_frame,
                   PassCounts& counts) {
    const std::optional<DeepFrame> deep = deep_frame;
    ProgramState& s = state();
    const int rows = height - first_row;
    if (rows <= 0 || width <= 0) return true;
    std::vector<unsigned char> todo(static_cast<size_t>(rows) * static_cast<size_t>(width));
    for (int y = first_row; y < height; ++y)
        for (int x = 0; x < width; ++x)
            todo[static_cast<size_t>(y - first_row) * width + x] = display_get_pixel(x, y) == 0;

    const PlaneMapping plane = screen_mapping(s);
    std::vector<double> re(static_cast<size_t>(width)), im(static_cast<size_t>(rows));
    for (int x = 0; x < width; ++x) re[static_cast<size_t>(x)] = plane.re(x);
    for (int y = first_row; y < height; ++y) im[static_cast<size_t>(y - first_row)] = plane.im(y);
    std::vector<double> dre, dim;
    if (deep) {
        for (int x = 0; x < width; ++x) dre.push_back(deep->offset_x(x));
        for (int y = first_row; y < height; ++y) dim.push_back(deep->offset_y(y));
    }
    const std::vector<double>& point_x = deep ? dre : re;
    const std::vector<double>& point_y = deep ? dim : im;
    EscapeParams params;
    params.limit = limit;
    params.event_horizon = s.event_horizon;
    params.last_color = s.last_color;

    // Workers see only these copies, never the program state.
    auto compute = [&todo, &point_x, &point_y, &deep, params, width](int first, int count, unsigned char* out) {
        std::vector<double> point_re, point_im;
        std::vector<unsigned char> colours;
        for (int r = first; r < first + count; ++r) {
            const unsigned char* wanted = todo.data() + static_cast<size_t>(r) * width;
            point_re.clear();
            point_im.clear();
            for (int x = 0; x < width; ++x)
                if (wanted[x]) {
                    point_re.push_back(point_x[static_cast<size_t>(x)]);
                    point_im.push_back(point_y[static_cast<size_t>(r)]);
                }
            colours.resize(point_re.size());
            EscapePoints points;
            points.re = point_re.data();
            points.im = point_im.data();
            points.count = point_re.size();
            if (points.count && deep)
                deep->colours(points, params.limit, colours.data());
            else if (points.count)
                escape_colours_points(points, params, colours.data());
            unsigned char* row = out + static_cast<size_t>(r - first) * width;
            size_t next = 0;
            for (int x = 0; x < width; ++x) row[x] = wanted[x] ? colours[next++] : 0;
        }
    };
    RowPipeline pipeline(rows, width, compute);

    for (int y = first_row; y < height; ++y) {
        const unsigned char* wanted = todo.data() + static_cast<size_t>(y - first_row) * width;
        const unsigned char* colours = pipeline.row(y - first_row);
        for (int x = 0; x < width; ++x) {
            if (!wanted[x]) continue;
            ++counts.tried;
            if (colours[x] != 0) ++counts.successes;
            display_put_pixel(x, y, colours[x]);
            // Kept on purpose: every pixel computed leaves its point in
            // cx/cy (the Julia constant's fields) and its place in scr_x/scr_y, so after an
            // explorer render cx/cy hold the last computed pixel's point; a snapshot ("s")
            // writes them as its "cx:" and "cy:" lines.
            s.cx = re[static_cast<size_t>(x)];
            s.cy = im[static_cast<size_t>(y - first_row)];
            s.scr_x = static_cast<int16_t>(x);
            s.scr_y = static_cast<int16_t>(y);
        }
        if (kb_hit()) {
            while (kb_hit()) kb_getch();
            return false;
        }
    }
    return true;
}

// The limit after a pass: on by 32 while the pass was worth it, doubled (and 32 more)
// when nothing escaped; 0 when the render is done.
int32_t next_limit(int32_t limit, float ratio, const PassCounts& counts) {
    if (counts.tried == 0) return 0;
    int32_t next = 0;
    if (ratio >= WORTH_GOING_ON)
        next = limit + LIMIT_STEP;
    else if (counts.successes > 0)
        return 0;
    else
        next = 2 * limit + LIMIT_STEP;
    if (limit >= HIGHEST_LIMIT) return 0;  // saturated: no higher pass to run
    return std::min(next, HIGHEST_LIMIT);
}

}  // namespace

bool note_pass_result(int pass, int32_t limit, float ratio, float& best) {
    if (pass == 1 && ratio > GOOD_FIRST_PASS) {
        pass_start_limit = static_cast<int16_t>(limit / 2);
        best = NO_BEST_AFTER_GOOD_FIRST_PASS;
        return false;
    }
    if (ratio <= best) return false;  // a tie keeps the earlier pass
    best = ratio;
    pass_start_limit = static_cast<int16_t>(limit);
    return true;
}

void render_scene() {
    ProgramState& s = state();
    port_out(DAC_WRITE_INDEX, 0);
    port_out(DAC_DATA, 0);
    port_out(DAC_DATA, 0);
    port_out(DAC_DATA, 0);
    const int width = screen_drawing_width(s);
    const int height = screen_drawing_height(s);
    display_fill_rows(0, height, 0);

    if (pass_start_limit == 0) pass_start_limit = FIRST_LIMIT;
    const int32_t end_limit = s.iterations + LIMIT_STEP;
    // A start limit left high by an earlier render would run no pass at all.
    int32_t limit = pass_start_limit >= end_limit ? s.iterations : pass_start_limit;
    const int first_row = s.render_mode == RENDER_MODE_SCREEN ? STATUS_ROWS : 0;
    const unsigned long area = static_cast<unsigned long>(width) * static_cast<unsigned long>(height);

    // Without a log the render simply goes on unrecorded.
    FILE* log = std::fopen(RENDER_LOG, "a");
    if (log) std::fprintf(log, "%dx%d render, total max iterations: %d\n\n", width, height, s.iterations);

    // One reference orbit for every pass, long enough for the highest limit a pass can have.
    const std::optional<DeepFrame> deep =
        deep_frame_of_state(width, screen_mapping(s).height, std::min(end_limit - 1, HIGHEST_LIMIT));
    // The pixels still at colour 0 and their orbits, for the span of this render (a
    // deep view finds them on the screen instead).
    const PlaneMapping plane = screen_mapping(s);
    const int columns = deep ? 0 : std::max(width, 0), rows = deep ? 0 : std::max(height - first_row, 0);
    std::vector<double> re(static_cast<size_t>(columns)), im(static_cast<size_t>(rows));
    for (int x = 0; x < columns; ++x) re[static_cast<size_t>(x)] = plane.re(x);
    for (int r = 0; r < rows; ++r) im[static_cast<size_t>(r)] = plane.im(first_row + r);
    CarriedOrbits orbits(std::move(re), std::move(im), s.event_horizon, s.last_color);

    float best = 0.0f;
    int32_t look_ahead = LOOK_AHEAD;
    for (int pass = 1; limit > 0 && limit < end_limit; ++pass) {
        if (log) {
            std::fprintf(log, "Pass %2d, %4d max iterations: ", pass, limit);
            std::fflush(log);
        }
        PassCounts counts;
        // A pass that computes runs the orbits on for the next passes too (never past
        // the highest limit a pass of this render can have): they then cost only the
        // pixels they colour.
        const int32_t ahead = std::min({limit + look_ahead, end_limit - 1, HIGHEST_LIMIT});
        const bool finished = deep ? run_deep_pass(limit, width, height, first_row, *deep, counts)
                                   : run_pass(orbits, limit, ahead, first_row, counts);
        if (!finished) break;
        const float ratio = counts.tried ? static_cast<float>(counts.successes) / static_cast<float>(counts.tried) : 0.0f;
        if (note_pass_result(pass, limit, ratio, best) && log) std::fprintf(log, " **Best** ");
        if (log)
            std::fprintf(log, "%lu/%lu (%f%%) tried, %lu/%lu (%f%%) successful.\n", counts.tried, area,
                         area ? counts.tried * 100.0 / static_cast<double>(area) : 0.0, counts.successes,
                         counts.tried, static_cast<double>(ratio * 100.0f));
        if (!deep && orbits.computes()) look_ahead = std::min(look_ahead * 2, MAX_LOOK_AHEAD);
        if (ratio < SURE_TO_GO_ON && counts.successes > 0) look_ahead = LOOK_AHEAD;
        limit = next_limit(limit, ratio, counts);
        if (!deep && limit > 0 && limit < end_limit) advance_if_idle(orbits, limit, look_ahead, end_limit);
    }
    if (log) std::fclose(log);
}
