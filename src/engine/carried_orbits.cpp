#include "engine/carried_orbits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/escape_kernel.h"
#include "engine/escape_time.h"

CarriedOrbits::CarriedOrbits(std::vector<double> re, std::vector<double> im, double event_horizon,
                             int16_t last_color)
    : re_(std::move(re)), im_(std::move(im)), event_horizon_(event_horizon), last_color_(last_color),
      rows_(im_.size()) {
    // Left unwritten: a row's first pass writes its list and its picture (on the worker
    // that runs it).
    const size_t width = re_.size(), pixels = width * im_.size();
    // Taken by new, so that running out of memory meets the program's handler.
    lists_.reset(new uint16_t[2 * pixels + (pixels + 1) / 2 + 1]);
    uint8_t* const pictures = reinterpret_cast<uint8_t*>(lists_.get() + 2 * pixels);
    for (size_t r = 0; r < rows_.size(); ++r) {
        rows_[r].lx = lists_.get() + 2 * r * width;
        rows_[r].lv = rows_[r].lx + width;
        rows_[r].picture = pictures + r * width;
    }
}


int CarriedOrbits::last_tried_column(int r) const {
    // The pixels tried are the orbits left, the list from the pass's coloured on (those
    // it coloured and those still known) and the ones that left at the first step.
    const Row& row = rows_[static_cast<size_t>(r)];
    int last = row.first_step_last_x;
    for (int32_t k = 0; k < row.orbits; ++k) last = std::max<int>(last, row.ox[k]);
    for (int32_t k = row.coloured_begin; k < row.known_end; ++k) last = std::max<int>(last, row.lx[k]);
    return last;
}

void CarriedOrbits::begin_pass(int32_t limit, int32_t ahead) {
    limit_ = limit;
    // The colours of the counts this pass can colour, each as escape_colour gives it
    // below the limit: count mod the cycle, 0 replaced by 1.
    for (auto n = static_cast<int32_t>(colours_.size()); n < limit; ++n) {
        if (n == 0 || last_color_ < 1) {
            colours_.push_back(static_cast<uint16_t>(escape_colour(n, n + 1, last_color_)));
            continue;
        }
        // n mod the cycle, carried on from n − 1.
        colour_remainder_ = colour_remainder_ + 1 == last_color_ ? 0 : colour_remainder_ + 1;
        colours_.push_back(static_cast<uint16_t>(colour_remainder_ == 0 ? 1 : colour_remainder_));
    }
    computing_ = fresh_ || limit > carried_;
    ahead_ = std::min(std::max(ahead, limit), HIGHEST_COUNT);
    from_advance_ = false;
    if (!computing_ || advanced_to_ == 0) return;
    // The advance has run the orbits on: this pass takes its steps from there, or,
    // when its limit lies beyond them, goes on from there.
    finish_advance();
    if (limit <= advanced_to_) {
        from_advance_ = true;
        ahead_ = advanced_to_;
    } else {
        merge_advance();
        carried_ = advanced_to_;
    }
    advanced_to_ = 0;
}

void CarriedOrbits::take_known(Row& row) const {
    int32_t k = row.known_begin;
    row.coloured_begin = k;
    // Most rows of a late pass have nothing to take: their lists stay untouched.
    if (row.next_known >= limit_) return;
    for (; k < row.known_end && row.lv[k] < limit_; ++k) {
        row.lv[k] = static_cast<uint16_t>(colour_of(row.lv[k]));
        row.picture[row.lx[k]] = static_cast<uint8_t>(row.lv[k]);
    }
    row.known_begin = k;
    row.next_known = k < row.known_end ? row.lv[k] : NO_COUNT;
}

void CarriedOrbits::place_known(Row& row, int32_t at, Scratch& scratch, int count) const {
    const uint32_t* keys = scratch.keys.get();
    uint16_t *const lx = row.lx + at, *const lv = row.lv + at;
    // The counts lie from the limit up to the steps run ahead: where that span is short
    // beside the pixels, they are counted into place; else sorted.
    const size_t span = static_cast<size_t>(ahead_ - limit_) + 1;
    if (span <= 4 * static_cast<size_t>(count)) {
        std::vector<int32_t>& first = scratch.first_of_count;
        first.assign(span + 1, 0);
        for (int k = 0; k < count; ++k) ++first[(keys[k] >> 16) - static_cast<uint32_t>(limit_) + 1];
        for (size_t c = 1; c <= span; ++c) first[c] += first[c - 1];
        for (int k = 0; k < count; ++k) {
            const int32_t to = first[(keys[k] >> 16) - static_cast<uint32_t>(limit_)]++;
            lx[to] = static_cast<uint16_t>(keys[k] & 0xFFFF);
            lv[to] = static_cast<uint16_t>(keys[k] >> 16);
        }
    } else {
        std::sort(scratch.keys.get(), scratch.keys.get() + count);
        for (int k = 0; k < count; ++k) {
            lx[k] = static_cast<uint16_t>(keys[k] & 0xFFFF);
            lv[k] = static_cast<uint16_t>(keys[k] >> 16);
        }
    }
    row.known_begin = at;
    row.known_end = at + count;
    row.next_known = count > 0 ? lv[0] : NO_COUNT;
}

void CarriedOrbits::start_row(Row& row, const int32_t* steps, const double* zr, const double* zi,
                              Scratch& scratch) const {
    const int width = static_cast<int>(re_.size());
    const int32_t more = ahead_;  // a row's first pass takes its pixels from z = c to ahead_
    int orbits = 0, first_step = 0;
    for (int x = 0; x < width; ++x) {
        if (steps[x] >= more)
            ++orbits;
        else if (steps[x] == 0)
            ++first_step;
    }
    std::memset(row.picture, 0, static_cast<size_t>(width));
    // The row's block holds its orbits; they only ever get fewer.
    row.block.reset(new char[static_cast<size_t>(orbits) * (2 * sizeof(double) + sizeof(uint16_t)) + 1]);
    row.zr = reinterpret_cast<double*>(row.block.get());
    row.zi = row.zr + orbits;
    row.ox = reinterpret_cast<uint16_t*>(row.zi + orbits);

    int kept = 0, coloured = 0, known = 0;
    for (int x = 0; x < width; ++x) {
        const int32_t total = steps[x];
        if (total >= more) {
            row.zr[kept] = zr[x];
            row.zi[kept] = zi[x];
            row.ox[kept++] = static_cast<uint16_t>(x);
        } else if (total == 0) {
            row.first_step_last_x = x;
        } else if (total < limit_) {
            row.lx[coloured] = static_cast<uint16_t>(x);
            row.lv[coloured++] = static_cast<uint16_t>(colour_of(total));
            row.picture[x] = static_cast<uint8_t>(colour_of(total));
        } else {
            scratch.keys[static_cast<size_t>(known++)] = known_key(total, x);
        }
    }
    row.orbits = kept;
    row.first_step = first_step;
    row.coloured_begin = 0;
    place_known(row, coloured, scratch, known);
}

void CarriedOrbits::carry_row(Row& row, const int32_t* steps, const double* zr, const double* zi,
                              Scratch& scratch) const {
    const int32_t more = ahead_ - carried_;
    // Every count known is below the steps taken, so below this pass's limit: each of
    // them gets its colour, moved down to the front of the list.
    int32_t coloured = 0;
    for (int32_t k = row.known_begin; k < row.known_end; ++k, ++coloured) {
        row.lx[coloured] = row.lx[k];
        row.lv[coloured] = static_cast<uint16_t>(colour_of(row.lv[k]));
        row.picture[row.lx[k]] = static_cast<uint8_t>(row.lv[coloured]);
    }
    int kept = 0, known = 0;
    for (int32_t j = 0; j < row.orbits; ++j) {
        const uint16_t x = row.ox[j];
        if (steps[j] >= more) {
            // Moved down (never up, so no orbit not yet read is written over).
            row.zr[kept] = zr[j];
            row.zi[kept] = zi[j];
            row.ox[kept++] = x;
            continue;
        }
        const int32_t total = carried_ + steps[j];
        if (total < limit_) {
            row.lx[coloured] = x;
            row.lv[coloured++] = static_cast<uint16_t>(colour_of(total));
            row.picture[x] = static_cast<uint8_t>(colour_of(total));
        } else {
            scratch.keys[static_cast<size_t>(known++)] = known_key(total, x);
        }
    }
    row.orbits = kept;
    row.coloured_begin = 0;
    place_known(row, coloured, scratch, known);
}

void CarriedOrbits::run_kernel(int first, int end, int32_t more, Scratch& scratch, const RowSink& sink) {
    const size_t width = re_.size();
    const size_t capacity = scratch.capacity;
    const double* const re = re_.data();
    EscapeParams params;
    params.event_horizon = event_horizon_;
    params.last_color = last_color_;
    params.limit = more;
    for (int r = first; r < end;) {
        // Whole rows, as many as fit in one call; their orbits go to the kernel.
        size_t n = 0;
        int rows_end = r;
        for (; rows_end < end; ++rows_end) {
            const Row& row = rows_[static_cast<size_t>(rows_end)];
            const size_t count = fresh_ ? width : static_cast<size_t>(row.orbits);
            if (n + count > capacity) break;
            if (!fresh_) {
                const double im = im_[static_cast<size_t>(rows_end)];
                for (int32_t k = 0; k < row.orbits; ++k) {
                    scratch.cr[n + static_cast<size_t>(k)] = re[row.ox[k]];
                    scratch.ci[n + static_cast<size_t>(k)] = im;
                }
                std::memcpy(scratch.zr.get() + n, row.zr, count * sizeof(double));
                std::memcpy(scratch.zi.get() + n, row.zi, count * sizeof(double));
            }
            n += count;
        }
        if (n > 0) {
            EscapePoints points;
            EscapeOrbits orbits{scratch.zr.get(), scratch.zi.get()};
            if (fresh_) {
                // Whole rows from z = c: the kernel takes them as a grid.
                points.re = re;
                points.im = im_.data() + r;
                points.columns = static_cast<int32_t>(width);
                orbits.from_points = true;
            } else {
                points.re = scratch.cr.get();
                points.im = scratch.ci.get();
            }
            points.count = n;
            escape_steps_orbits(points, orbits, params, scratch.steps.get());
        }
        size_t p = 0;
        for (; r < rows_end; ++r) {
            Row& row = rows_[static_cast<size_t>(r)];
            const size_t count = fresh_ ? width : static_cast<size_t>(row.orbits);
            sink(row, scratch.steps.get() + p, scratch.zr.get() + p, scratch.zi.get() + p);
            p += count;
        }
    }
}

void CarriedOrbits::run_rows(int first, int end) {
    // A pass within the steps run ahead: every count it needs is known.
    if (!computing_) {
        for (int r = first; r < end; ++r) take_known(rows_[static_cast<size_t>(r)]);
        return;
    }
    Scratch scratch(std::max(CALL_PIXELS, re_.size()));
    if (from_advance_) {
        // The advance ran the orbits on already, leaving their z in place.
        int32_t* const steps = scratch.steps.get();
        for (int r = first; r < end; ++r) {
            Row& row = rows_[static_cast<size_t>(r)];
            const uint16_t* const taken = advance_steps(row);
            for (int32_t j = 0; j < row.orbits; ++j) steps[j] = taken[j];
            carry_row(row, steps, row.zr, row.zi, scratch);
        }
        return;
    }
    // Every orbit in the store has taken carried_ steps; this pass takes them to ahead_.
    run_kernel(first, end, ahead_ - carried_, scratch,
               [&](Row& row, const int32_t* steps, const double* zr, const double* zi) {
                   if (fresh_)
                       start_row(row, steps, zr, zi, scratch);
                   else
                       carry_row(row, steps, zr, zi, scratch);
               });
}
