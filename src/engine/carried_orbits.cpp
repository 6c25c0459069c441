#include "engine/carried_orbits.h"

#include <algorithm>
#include <cstdint>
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

void CarriedOrbits::begin_pass(int32_t limit, int32_t ahead) {
    limit_ = limit;
    computing_ = fresh_ || limit > carried_;
    ahead_ = std::max(ahead, limit);
}

void CarriedOrbits::sort_rows(int first, int end) {
    const size_t width = re_.size();
    std::vector<uint16_t> coloured_x(width);
    std::vector<int32_t> coloured_colour(width);
    const ColourCycle colour_of(limit_, last_color_);
    for (int r = first; r < end; ++r) {
        const size_t b = base(r);
        const int visited = pending_[static_cast<size_t>(r)];
        PassRow& result = results_[static_cast<size_t>(r)];
        result.tried = visited + first_step_[static_cast<size_t>(r)];
        result.last_x = std::max(visited > 0 ? x_[b + static_cast<size_t>(visited) - 1] : -1,
                                 first_step_last_x_[static_cast<size_t>(r)]);
        int kept = 0, coloured = 0;
        for (int j = 0; j < visited; ++j) {
            const size_t at = b + static_cast<size_t>(j);
            const int32_t held = steps_[at];
            if (held < 0 && -1 - held < limit_) {
                coloured_x[static_cast<size_t>(coloured)] = x_[at];
                coloured_colour[static_cast<size_t>(coloured++)] = colour_of.of(-1 - held);
                continue;
            }
            // Moved down the row's stretch, z with it while it is an orbit.
            const size_t to = b + static_cast<size_t>(kept++);
            if (to == at) continue;
            x_[to] = x_[at];
            steps_[to] = held;
            if (held >= 0) {
                zr_[to] = zr_[at];
                zi_[to] = zi_[at];
            }
        }
        for (int k = 0; k < coloured; ++k) {
            x_[b + static_cast<size_t>(kept + k)] = coloured_x[static_cast<size_t>(k)];
            steps_[b + static_cast<size_t>(kept + k)] = coloured_colour[static_cast<size_t>(k)];
        }
        pending_[static_cast<size_t>(r)] = kept;
        result.successes = coloured;
    }
}

void CarriedOrbits::run_rows(int first, int end) {
    // A pass within the steps run ahead: every count it needs is known.
    if (!computing_) return sort_rows(first, end);
    const size_t width = re_.size();
    const size_t capacity = std::max(CALL_PIXELS, width);
    // The working copies of one call, pixel by pixel: the column and what the store
    // held; for the pixels computed, c, z and the steps taken in the call.
    std::vector<double> cr_v(capacity), ci_v(capacity), zr_v(capacity), zi_v(capacity);
    std::vector<int32_t> held_v(capacity), steps_v(capacity), colour_v(capacity);
    std::vector<uint16_t> column_v(capacity);
    double *const cr = cr_v.data(), *const ci = ci_v.data(), *const zr = zr_v.data(), *const zi = zi_v.data();
    int32_t *const held = held_v.data(), *const steps = steps_v.data(), *const colours = colour_v.data();
    uint16_t* const column = column_v.data();
    double *const store_zr = zr_, *const store_zi = zi_;
    int32_t* const store_steps = steps_;
    uint16_t* const store_x = x_;
    const double* const re = re_.data();
    int32_t* const pending = pending_.data();
    const bool fresh = fresh_, computing = computing_;
    const int32_t limit = limit_;

    EscapeParams params;
    params.event_horizon = event_horizon_;
    params.last_color = last_color_;
    // Every orbit in the store has taken carried_ steps; this pass takes them to ahead_.
    const int32_t more = ahead_ - carried_;
    params.limit = more;
    const ColourCycle colour_of(limit, last_color_);
    for (int r = first; r < end;) {
        // Whole rows, as many as fit in one call; the pixels with an orbit to run on go
        // to the kernel.
        size_t n = 0, computed = 0;
        int rows_end = r;
        for (; rows_end < end && n + static_cast<size_t>(pending[rows_end]) <= capacity; ++rows_end) {
            const size_t b = base(rows_end);
            const double im = im_[static_cast<size_t>(rows_end)];
            const int count = pending[rows_end];
            if (fresh) {
                // Whole rows from z = c: the kernel takes them as a grid.
                n += static_cast<size_t>(count);
                computed += static_cast<size_t>(count);
                continue;
            }
            for (int k = 0; k < count; ++k, ++n) {
                const size_t at = b + static_cast<size_t>(k);
                const uint16_t x = store_x[at];
                column[n] = x;
                held[n] = store_steps[at];
                if (!computing || held[n] < 0) continue;
                cr[computed] = re[x];
                ci[computed] = im;
                zr[computed] = store_zr[at];
                zi[computed] = store_zi[at];
                ++computed;
            }
        }
        if (computed > 0) {
            EscapePoints points;
            EscapeOrbits orbits{zr, zi};
            if (fresh) {
                points.re = re;
                points.im = im_.data() + r;
                points.columns = static_cast<int32_t>(width);
                orbits.from_points = true;
            } else {
                points.re = cr;
                points.im = ci;
            }
            points.count = computed;
            escape_steps_orbits(points, orbits, params, steps);
        }
        // Back into each row's stretch: the pixels still to do first, in column order,
        // then the ones that received a colour.
        size_t k = 0, c = 0;
        for (; r < rows_end; ++r) {
            const size_t b = base(r);
            const int visited = pending[r];
            int32_t& first_steps = first_step_[static_cast<size_t>(r)];
            int32_t& first_steps_last_x = first_step_last_x_[static_cast<size_t>(r)];
            PassRow& result = results_[static_cast<size_t>(r)];
            result.tried = visited + first_steps;
            // A fresh row's pixels are its columns, each with no steps taken.
            auto column_of = [&](size_t p, int j) { return fresh ? static_cast<uint16_t>(j) : column[p]; };
            result.last_x = std::max(visited > 0 ? column_of(k + static_cast<size_t>(visited) - 1, visited - 1) : -1,
                                     first_steps_last_x);
            int kept = 0, left_at_once = 0;
            for (int j = 0; j < visited; ++j) {
                const size_t p = k + static_cast<size_t>(j);
                // The count the pixel leaves at (known from an earlier pass, or worked out
                // now), or the steps its orbit has taken while it has not left.
                int32_t total;
                bool carried = false;
                size_t orbit = SIZE_MAX;
                const int32_t was = fresh ? 0 : held[p];
                if (was < 0) {
                    total = -1 - was;
                } else if (computing) {
                    orbit = c++;
                    carried = steps[orbit] >= more;
                    total = was + steps[orbit];
                } else {
                    carried = true;  // its orbit has gone past this pass's limit
                    total = was;
                }
                if (!carried && total == 0) {
                    // Left at the first step (an orbit carried on has taken steps already).
                    ++left_at_once;
                    first_steps_last_x = std::max<int32_t>(first_steps_last_x, column_of(p, j));
                    colours[j] = -1;
                    continue;
                }
                colours[j] = !carried && total < limit ? colour_of.of(total) : 0;
                if (colours[j] != 0) continue;
                const size_t at = b + static_cast<size_t>(kept++);
                store_x[at] = column_of(p, j);
                if (!carried) {
                    store_steps[at] = -1 - total;  // leaves beyond this pass's limit
                    continue;
                }
                // Moved down the row's stretch (never up, so no pixel not yet read is hit).
                store_zr[at] = orbit != SIZE_MAX ? zr[orbit] : store_zr[b + static_cast<size_t>(j)];
                store_zi[at] = orbit != SIZE_MAX ? zi[orbit] : store_zi[b + static_cast<size_t>(j)];
                store_steps[at] = total;
            }
            first_steps += left_at_once;
            const int coloured = visited - kept - left_at_once;
            if (coloured > 0) {
                size_t at = b + static_cast<size_t>(kept);
                for (int j = 0; j < visited; ++j) {
                    if (colours[j] <= 0) continue;
                    store_x[at] = column_of(k + static_cast<size_t>(j), j);
                    store_steps[at++] = colours[j];
                }
            }
            pending[r] = kept;
            result.successes = coloured;
            k += static_cast<size_t>(visited);
        }
    }
}
