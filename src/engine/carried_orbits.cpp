#include "engine/carried_orbits.h"

#include <algorithm>

#include "engine/escape_kernel.h"
#include "engine/escape_time.h"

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
    zr_.reset(new double[pixels]);
    zi_.reset(new double[pixels]);
    steps_.reset(new int32_t[pixels]);
    x_.reset(new uint16_t[pixels]);
    pending_.assign(im_.size(), static_cast<int32_t>(re_.size()));
    results_.assign(im_.size(), PassRow{});
}

CarriedOrbits::Coloured CarriedOrbits::coloured(int r) const {
    const size_t at = base(r) + static_cast<size_t>(pending(r));
    return Coloured{x_.get() + at, steps_.get() + at, results_[static_cast<size_t>(r)].successes};
}

void CarriedOrbits::run_rows(int first, int end, int32_t limit) {
    const size_t capacity = std::max(CALL_PIXELS, re_.size());
    // The working copies of one call, pixel by pixel: c, z, steps before and in the call.
    std::vector<double> cr(capacity), ci(capacity), zr(capacity), zi(capacity);
    std::vector<int32_t> before(capacity), steps(capacity);
    std::vector<uint16_t> column(capacity);
    EscapeParams params;
    params.event_horizon = event_horizon_;
    params.last_color = last_color_;
    // Every orbit in the store has taken carried_ steps, but for pixels that left at
    // step 0 (colour 0 too), which start again from c each pass: with any limit they
    // leave at step 0 again, at the cost of one step.
    const int32_t more = limit - carried_;
    params.limit = more;
    for (int r = first; r < end;) {
        // Whole rows, as many as fit in one call.
        size_t n = 0;
        int rows_end = r;
        for (; rows_end < end && n + static_cast<size_t>(pending(rows_end)) <= capacity; ++rows_end) {
            const size_t b = base(rows_end);
            const double im = im_[static_cast<size_t>(rows_end)];
            for (int k = 0; k < pending(rows_end); ++k, ++n) {
                const size_t at = b + static_cast<size_t>(k);
                const uint16_t x = fresh_ ? static_cast<uint16_t>(k) : x_[at];
                column[n] = x;
                cr[n] = re_[x];
                ci[n] = im;
                zr[n] = fresh_ ? cr[n] : zr_[at];
                zi[n] = fresh_ ? im : zi_[at];
                before[n] = fresh_ ? 0 : steps_[at];
            }
        }
        if (n > 0) {
            EscapePoints points;
            points.re = cr.data();
            points.im = ci.data();
            points.count = n;
            escape_steps_orbits(points, EscapeOrbits{zr.data(), zi.data()}, params, steps.data());
        }
        // Back into each row's stretch: the pixels still to do first, in column order,
        // then the ones that received a colour.
        size_t k = 0;
        for (; r < rows_end; ++r) {
            const size_t b = base(r);
            const int tried = pending(r);
            PassRow& result = results_[static_cast<size_t>(r)];
            result.tried = tried;
            result.last_x = tried > 0 ? column[k + static_cast<size_t>(tried) - 1] : -1;
            int kept = 0;
            int32_t* colours = steps.data() + k;  // each pixel's colour, over its steps
            for (int j = 0; j < tried; ++j) {
                const size_t p = k + static_cast<size_t>(j);
                const bool stayed = steps[p] >= more;
                const int32_t colour = stayed ? 0 : escape_colour(before[p] + steps[p], limit, last_color_);
                colours[j] = colour;
                if (colour != 0) continue;
                const size_t at = b + static_cast<size_t>(kept++);
                x_[at] = column[p];
                zr_[at] = zr[p];
                zi_[at] = zi[p];
                steps_[at] = stayed ? before[p] + more : before[p];
            }
            int coloured = 0;
            for (int j = 0; j < tried; ++j) {
                if (colours[j] == 0) continue;
                const size_t at = b + static_cast<size_t>(kept + coloured++);
                x_[at] = column[k + static_cast<size_t>(j)];
                steps_[at] = colours[j];
            }
            pending_[static_cast<size_t>(r)] = kept;
            result.successes = coloured;
            k += static_cast<size_t>(tried);
        }
    }
}
