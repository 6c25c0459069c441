// The pixels of a screen render still at colour 0, kept from pass to pass with their
// orbits (z and the steps taken), so that a pass visits only them and goes on from where
// the last pass stopped each one instead of starting again from z = c. The iteration
// is deterministic, so every count and colour is the one a fresh start would reach.
// A visit costs more than a pass's steps of a pixel, so a pass that computes runs the
// orbits a little ahead of its limit, and the next passes sort the counts known.
//
// Rows are held apart: row r's pixels live in its own stretch of the store, kept in
// column order, so that workers can run disjoint rows at once while the caller takes
// the finished rows in order. Memory: 22 bytes per pixel of the computed rows (z,
// steps, column), taken when the render starts and given back when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What one pass did in one row.
struct PassRow {
    int32_t tried = 0;      // pixels of the row the pass computed
    int32_t successes = 0;  // of them, those that received a colour (and left the store)
    int32_t last_x = -1;    // the column of the last pixel computed, −1 when none
};

class CarriedOrbits {
public:
    // A picture of re.size() columns and im.size() rows, every pixel still to do; c of
    // column x is re[x], of row r im[r].
    CarriedOrbits(std::vector<double> re, std::vector<double> im, double event_horizon, int16_t last_color);

    int rows() const { return static_cast<int>(im_.size()); }
    double column_re(int x) const { return re_[static_cast<size_t>(x)]; }
    double row_im(int r) const { return im_[static_cast<size_t>(r)]; }
    // Pixels of row r still at colour 0 that a pass computes (those that left at the
    // first step are not among them: see first_step_).
    int pending(int r) const { return pending_[static_cast<size_t>(r)]; }

    // A pass at `limit` is about to run. When it goes past the steps the orbits have
    // taken, it runs them on to `ahead` (at least `limit`): the later passes up to that
    // limit then only sort the pixels by the counts known, visiting the kernel no more.
    void begin_pass(int32_t limit, int32_t ahead);
    // Whether the pass begun runs the orbits on (else it only sorts known counts).
    bool computes() const { return computing_; }
    // The steps the pass begun may take per pixel (0 when it only sorts).
    int32_t steps_to_take() const { return computing_ ? ahead_ - carried_ : 0; }

    // The pass over rows first … end − 1: every pending pixel whose count is known, or
    // is worked out from its orbit, gets its colour at the pass's limit; one that gets
    // a colour leaves the store. Touches those rows only, so calls on disjoint rows may
    // run at once (on workers: no program state is read).
    void run_rows(int first, int end);

    // After run_rows: what the pass did in row r, and the pixels that received a
    // colour, in column order.
    const PassRow& result(int r) const { return results_[static_cast<size_t>(r)]; }
    struct Coloured {
        const uint16_t* x;
        const int32_t* colour;
        int count;
    };
    Coloured coloured(int r) const;

    // The pass begun has run over every row.
    void end_pass() {
        if (!computing_) return;
        fresh_ = false;
        carried_ = ahead_;
    }

private:
    size_t base(int r) const { return static_cast<size_t>(r) * re_.size(); }
    // run_rows for a pass that only sorts the counts known.
    void sort_rows(int first, int end);

    std::vector<double> re_, im_;
    double event_horizon_;
    int16_t last_color_;
    bool fresh_ = true;    // no pass has run: pixel k of a row is its column k, z = c
    int32_t carried_ = 0;  // the steps every orbit in the store has taken
    int32_t limit_ = 0;    // the pass begun
    int32_t ahead_ = 0;
    bool computing_ = false;
    // Per pixel, row by row: the first pending(r) of a row's stretch are its pixels
    // still to do, with z and the steps taken (carried_), or, for one that left within
    // the steps run ahead, −1 − its count in steps_; after a pass the ones that got a
    // colour follow them (colour in steps_), for the caller to draw.
    struct FreeBlock {
        void operator()(void* block) const;
    };
    std::unique_ptr<void, FreeBlock> block_;  // one allocation for the four below
    double* zr_ = nullptr;
    double* zi_ = nullptr;
    int32_t* steps_ = nullptr;
    uint16_t* x_ = nullptr;
    std::vector<int32_t> pending_;
    // Pixels that leave at the very first step get colour 0 and keep it in every pass:
    // they count as tried in each pass but are no longer carried, nor computed again
    // (their result is known). Per row, how many and the last column among them.
    std::vector<int32_t> first_step_;
    std::vector<int32_t> first_step_last_x_;
    std::vector<PassRow> results_;
};
