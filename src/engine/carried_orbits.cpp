#include "engine/carried_orbits.h"

#include <algorithm>
#include <new>

#include "engine/escape_kernel.h"
#include "engine/escape_time.h"
#include "platform/large_block.h"

namespace {

// Pixels handed to the kernel in one call: enough for its lanes to run full, few
// enough that a call's working copies stay in the cache.
constexpr size_t CALL_PIXELS = 2048;

}  // namespace

CarriedOrbits::CarriedOrbits(std::vector<double> re, std::vector<double> im, double event_horizon,
                             int16_t last_color)
    : re_(std::move(re)), im_(std::move(im)), event_horizon_(event_horizon), last_color_(last_color) {
    const size_t pixels = re_.size() * im_.size();
    // Left unwritten: a row's first pass writes its stretch (on the worker that runs it).
    const size_t doubles = pixels * sizeof(double), counts = pixels * sizeof(int32_t);
    block_.reset(large_block_alloc(2 * doubles + counts + pixels * sizeof(uint16_t)));
    if (!block_) throw std::bad_alloc();  // as a vector of that size would
    char* at = static_cast<char*>(block_.get());
    zr_ = reinterpret_cast<double*>(at);
    zi_ = reinterpret_cast<double*>(at + doubles);
    steps_ = reinterpret_cast<int32_t*>(at + 2 * doubles);
    x_ = reinterpret_cast<uint16_t*>(at + 2 * doubles + counts);
    pending_.assign(im_.size(), static_cast<int32_t>(re_.size()));
    first_step_.assign(im_.size(), 0);
    first_step_last_x_.assign(im_.size(), -1);
    results_.assign(im_.size(), PassRow{});
}

void CarriedOrbits::FreeBlock::operator()(void* block) const { large_block_free(block); }

CarriedOrbits::Coloured CarriedOrbits::coloured(int r) const {
    const size_t at = base(r) + static_cast<size_t>(pending(r));
    return Coloured{x_ + at, steps_ + at, results_[static_cast<size_t>(r)].successes};
}

namespace {

// escape_colour for one limit and cycle, the remainder taken by a multiplication: exact
// for every count below 2^16 and cycle of 1 to 2^15 − 1 (count·e < 2^40, where e ≤ cycle
// is the error of the scaled reciprocal). Limits of the screen stay below 2^15.
struct ColourCycle {
    int32_t limit;
    int16_t cycle;
    uint64_t reciprocal;
    bool fast;
    ColourCycle(int32_t lim, int16_t last_color)
        : limit(lim), cycle(last_color), reciprocal(0), fast(last_color >= 1 && lim <= 65536) {
        if (fast) reciprocal = (uint64_t{1} << 40) / static_cast<uint64_t>(last_color) + 1;
    }
    int32_t of(int32_t count) const {
        if (!fast) return escape_colour(count, limit, cycle);
        if (count >= limit || count <= 0) return 0;
        const auto n = static_cast<uint64_t>(count);
        const auto r = static_cast<int32_t>(n - ((n * reciprocal) >> 40) * static_cast<uint64_t>(cycle));
        return r == 0 ? 1 : r;
    }
};

}  // namespace

void CarriedOrbits::run_rows(int first, int end, int32_t limit) {
    const size_t width = re_.size();
    const size_t capacity = std::max(CALL_PIXELS, width);
    // The working copies of one call, pixel by pixel: c, z, steps before and in the call.
    std::vector<double> cr_v(capacity), ci_v(capacity), zr_v(capacity), zi_v(capacity);
    std::vector<int32_t> before_v(capacity), steps_v(capacity);
    std::vector<uint16_t> column_v(capacity);
    double *const cr = cr_v.data(), *const ci = ci_v.data(), *const zr = zr_v.data(), *const zi = zi_v.data();
    int32_t *const before = before_v.data(), *const steps = steps_v.data();
    uint16_t* const column = column_v.data();
    double *const store_zr = zr_, *const store_zi = zi_;
    int32_t* const store_steps = steps_;
    uint16_t* const store_x = x_;
    const double* const re = re_.data();
    int32_t* const pending = pending_.data();
    const bool fresh = fresh_;

    EscapeParams params;
    params.event_horizon = event_horizon_;
    params.last_color = last_color_;
    // Every orbit in the store has taken carried_ steps.
    const int32_t more = limit - carried_;
    params.limit = more;
    const ColourCycle colour_of(limit, last_color_);
    for (int r = first; r < end;) {
        // Whole rows, as many as fit in one call.
        size_t n = 0;
        int rows_end = r;
        for (; rows_end < end && n + static_cast<size_t>(pending[rows_end]) <= capacity; ++rows_end) {
            const size_t b = base(rows_end);
            const double im = im_[static_cast<size_t>(rows_end)];
            const int count = pending[rows_end];
            if (fresh) {
                for (int k = 0; k < count; ++k, ++n) {
                    column[n] = static_cast<uint16_t>(k);
                    cr[n] = zr[n] = re[k];
                    ci[n] = zi[n] = im;
                    before[n] = 0;
                }
            } else {
                for (int k = 0; k < count; ++k, ++n) {
                    const size_t at = b + static_cast<size_t>(k);
                    const uint16_t x = store_x[at];
                    column[n] = x;
                    cr[n] = re[x];
                    ci[n] = im;
                    zr[n] = store_zr[at];
                    zi[n] = store_zi[at];
                    before[n] = store_steps[at];
                }
            }
        }
        if (n > 0) {
            EscapePoints points;
            points.re = cr;
            points.im = ci;
            points.count = n;
            escape_steps_orbits(points, EscapeOrbits{zr, zi}, params, steps);
        }
        // Back into each row's stretch: the pixels still to do first, in column order,
        // then the ones that received a colour.
        size_t k = 0;
        for (; r < rows_end; ++r) {
            const size_t b = base(r);
            const int computed = pending[r];
            int32_t& first_steps = first_step_[static_cast<size_t>(r)];
            int32_t& first_steps_last_x = first_step_last_x_[static_cast<size_t>(r)];
            PassRow& result = results_[static_cast<size_t>(r)];
            result.tried = computed + first_steps;
            result.last_x = std::max(computed > 0 ? column[k + static_cast<size_t>(computed) - 1] : -1,
                                     first_steps_last_x);
            int kept = 0, left_at_once = 0;
            int32_t* const colours = steps + k;  // each pixel's colour, over its steps
            for (int j = 0; j < computed; ++j) {
                const size_t p = k + static_cast<size_t>(j);
                const bool stayed = steps[p] >= more;
                const int32_t total = before[p] + steps[p];
                const int32_t colour = stayed ? 0 : colour_of.of(total);
                colours[j] = colour;
                if (colour != 0) continue;
                if (!stayed) {
                    // Left at the first step (a carried orbit has taken steps already).
                    ++left_at_once;
                    first_steps_last_x = std::max<int32_t>(first_steps_last_x, column[p]);
                    colours[j] = -1;
                    continue;
                }
                const size_t at = b + static_cast<size_t>(kept++);
                store_x[at] = column[p];
                store_zr[at] = zr[p];
                store_zi[at] = zi[p];
                store_steps[at] = before[p] + more;
            }
            first_steps += left_at_once;
            const int coloured = computed - kept - left_at_once;
            if (coloured > 0) {
                size_t at = b + static_cast<size_t>(kept);
                for (int j = 0; j < computed; ++j) {
                    if (colours[j] <= 0) continue;
                    store_x[at] = column[k + static_cast<size_t>(j)];
                    store_steps[at++] = colours[j];
                }
            }
            pending[r] = kept;
            result.successes = coloured;
            k += static_cast<size_t>(computed);
        }
    }
}
