// The pixels of a screen render still at colour 0, kept from pass to pass with their
// orbits, so that a pass visits only them and goes on from where the last pass stopped
// each one instead of starting again from z = c. The iteration is deterministic, so
// every count and colour is the one a fresh start would reach.
//
// A visit costs more than a pass's steps of a pixel, so a pass that computes runs the
// orbits ahead of its limit. A pixel that leaves within those steps keeps only its
// count, in a list sorted by count: the later passes up to that limit take their
// pixels off the front of the list, at the cost of the pixels they colour alone.
// Those passes need no worker, so meanwhile the workers may run the orbits on for the
// next pass that computes (an advance, orbit_advance.cpp).
//
// Rows are held apart, so that workers can run disjoint rows at once while the caller
// takes the finished rows in order: each row's list in its own stretch of one block
// taken when the render starts, its orbits in a block of their own, taken by the first
// pass that computes the row. Memory: at most 23 bytes per pixel of the computed rows
// (a column with a count or colour, the pixel's colour; an orbit's z and column), given
// back when the render ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ThreadPool;

class CarriedOrbits {
public:
    // A picture of re.size() columns and im.size() rows, every pixel still to do; c of
    // column x is re[x], of row r im[r].
    CarriedOrbits(std::vector<double> re, std::vector<double> im, double event_horizon, int16_t last_color);
    // Waits for an advance still running (see start_advance).
    ~CarriedOrbits();
    CarriedOrbits(const CarriedOrbits&) = delete;
    CarriedOrbits& operator=(const CarriedOrbits&) = delete;

    static constexpr int32_t HIGHEST_COUNT = 32767;

    int rows() const { return static_cast<int>(im_.size()); }
    int columns() const { return static_cast<int>(re_.size()); }
    double column_re(int x) const { return re_[static_cast<size_t>(x)]; }
    double row_im(int r) const { return im_[static_cast<size_t>(r)]; }
    // Pixels of row r still at colour 0 that a pass visits (those that left at the
    // first step are not among them: see Row::first_step).
    int pending(int r) const {
        if (fresh_) return static_cast<int>(re_.size());
        const Row& row = rows_[static_cast<size_t>(r)];
        return row.orbits + row.known_end - row.known_begin;
    }
    // Of them, those whose count is known from the steps run ahead.
    int known(int r) const {
        const Row& row = rows_[static_cast<size_t>(r)];
        return fresh_ ? 0 : row.known_end - row.known_begin;
    }

    // A pass at `limit` is about to run. When it goes past the steps the orbits have
    // taken, it runs them on to `ahead` (at least `limit`): the later passes up to that
    // limit then only take the counts known off their lists. Counts and columns are
    // kept in 16 bits: limits stay at 32767 or below.
    void begin_pass(int32_t limit, int32_t ahead);
    // The steps every orbit has taken (a pass up to this limit only takes known counts).
    int32_t carried() const { return carried_; }
    // Whether the pass begun runs the orbits on (else it only takes known counts).
    bool computes() const { return computing_; }
    // The steps the pass begun may take per pixel (0 when it only takes known counts,
    // or finds them taken by an advance).
    int32_t steps_to_take() const { return computing_ && !from_advance_ ? ahead_ - carried_ : 0; }

    // Starts running every orbit on by `steps` more (never past `highest`) on the
    // workers, while the caller goes on with passes that only take known counts: the
    // next pass that computes then finds the steps taken. Does nothing without workers,
    // when the pool is busy, or before the first pass. The workers touch only the
    // orbits and the unused end of each row's list.
    void start_advance(int32_t steps, int32_t highest);

    // The pass over rows first … end − 1: every pending pixel whose count is known, or
    // is worked out from its orbit, gets its colour at the pass's limit; one that gets
    // a colour leaves the store. Touches those rows only, so calls on disjoint rows may
    // run at once (on workers: no program state is read).
    void run_rows(int first, int end);

    // After run_rows, what the pass did in row r: the pixels it tried and, of them,
    // those that received a colour (in no particular order).
    int tried(int r) const {
        const Row& row = rows_[static_cast<size_t>(r)];
        return row.first_step + row.orbits + row.known_end - row.coloured_begin;
    }
    struct Coloured {
        const uint16_t* x;
        const uint16_t* colour;
        int count;
    };
    Coloured coloured(int r) const {
        const Row& row = rows_[static_cast<size_t>(r)];
        const int32_t at = row.coloured_begin;
        return Coloured{row.lx + at, row.lv + at, row.known_begin - at};
    }
    // Row r as the screen shows it once the pass's colours are drawn: for a row where the
    // pass coloured many pixels, copying it costs less than drawing them one by one.
    const uint8_t* picture(int r) const { return rows_[static_cast<size_t>(r)].picture; }
    // The largest column the pass tried in row r (−1 when none), looked up: a render
    // needs it for one row only.
    int last_tried_column(int r) const;

    // The pass begun has run over every row.
    void end_pass() {
        if (!computing_) return;
        fresh_ = false;
        carried_ = ahead_;
    }

private:
    // One row's pixels. Its orbits have all taken carried_ steps. Its list holds, from
    // coloured_begin, the pixels the last pass coloured (column and colour), then from
    // known_begin to known_end those with a count known from the steps run ahead
    // (column and count), by rising count.
    struct Row {
        std::unique_ptr<char[]> block;  // the orbits (zr, zi, ox)
        double* zr = nullptr;
        double* zi = nullptr;
        uint16_t* ox = nullptr;
        uint16_t* lx = nullptr;
        uint16_t* lv = nullptr;
        uint8_t* picture = nullptr;  // the row as the screen shows it once the pass is drawn
        int32_t orbits = 0;
        int32_t coloured_begin = 0, known_begin = 0, known_end = 0;
        int32_t next_known = NO_COUNT;  // the lowest count known (NO_COUNT: none)
        // Pixels that leave at the very first step get colour 0 and keep it in every
        // pass: they count as tried in each pass but are no longer carried, nor computed
        // again (their result is known). How many, and the last column among them.
        int32_t first_step = 0;
        int32_t first_step_last_x = -1;
    };
    static constexpr int32_t NO_COUNT = INT32_MAX;
    // A known count and its column in one word, so that sorting by the word sorts by
    // the count (counts and columns stay below 2^16).
    static uint32_t known_key(int32_t count, int32_t x) {
        return static_cast<uint32_t>(count) << 16 | static_cast<uint32_t>(x);
    }
    // Pixels handed to the kernel in one call: enough for its lanes to run full, few
    // enough that a call's working copies stay in the cache.
    static constexpr size_t CALL_PIXELS = 4096;

    // The working copies of one run of the kernel, pixel by pixel: c and z of the
    // pixels computed, the steps they took, and the known counts a row gathers before
    // sorting.
    struct Scratch {
        // Left unwritten: every call writes what it reads.
        explicit Scratch(size_t size)
            : capacity(size), cr(new double[size]), ci(new double[size]), zr(new double[size]),
              zi(new double[size]), steps(new int32_t[size]), keys(new uint32_t[size]) {}
        size_t capacity;
        std::unique_ptr<double[]> cr, ci, zr, zi;
        std::unique_ptr<int32_t[]> steps;
        std::unique_ptr<uint32_t[]> keys;
        std::vector<int32_t> first_of_count;  // where each count goes in a counting sort
    };
    // What the workers of an advance share: the next rows to take, the first failure,
    // and the one worker that stays out to leave the caller its core.
    struct Advance {
        ThreadPool* pool = nullptr;
        std::atomic<int> next_row{0};
        std::atomic<bool> one_stays_out{true};
        std::mutex mutex;
        std::exception_ptr failure;
    };

    // The kernel over the orbits of rows first … end − 1 (the whole rows of a fresh
    // store), `more` steps on, in calls of whole rows; then sink(row, steps, zr, zi)
    // for each row, with its pixels' steps and z at the end of the call.
    using RowSink = std::function<void(Row&, const int32_t*, const double*, const double*)>;
    void run_kernel(int first, int end, int32_t more, Scratch& scratch, const RowSink& sink);
    // An advance on a worker: the rows no one has taken yet, a few at a time, until
    // none is left (advance_rows_left, which the caller also runs for rows that no
    // worker took).
    void advance_work();
    void advance_rows_left();
    // Waits for the advance's workers; a failure among them is met here.
    void finish_advance();
    // The advance's steps for row r's orbits, kept in the end of its list, which no
    // pass uses while they wait there.
    uint16_t* advance_steps(Row& row) const { return row.lv + re_.size() - static_cast<size_t>(row.orbits); }
    // A pass beyond the advance: its steps go into the lists first, every pixel that
    // left within them as a known count.
    void merge_advance();

    // escape_colour of a count of 1 or more below the pass's limit.
    int32_t colour_of(int32_t count) const { return colours_[static_cast<size_t>(count)]; }
    // A pass that only takes known counts, on row r.
    void take_known(Row& row) const;
    // The first pass of row r, from the kernel's steps for its columns and the z of
    // those that did not leave.
    void start_row(Row& row, const int32_t* steps, const double* zr, const double* zi, Scratch& scratch) const;
    // A later computing pass of row r, from the steps its orbits took in this call.
    void carry_row(Row& row, const int32_t* steps, const double* zr, const double* zi, Scratch& scratch) const;
    // Sorts the known counts gathered in scratch and writes them after the coloured.
    void place_known(Row& row, int32_t at, Scratch& scratch, int count) const;

    std::vector<double> re_, im_;
    double event_horizon_;
    int16_t last_color_;
    bool fresh_ = true;    // no pass has run: no row has a block yet
    int32_t carried_ = 0;  // the steps every orbit in the store has taken
    int32_t limit_ = 0;    // the pass begun
    int32_t ahead_ = 0;
    bool computing_ = false;
    bool from_advance_ = false;  // the pass begun takes its steps from the advance
    int32_t advanced_to_ = 0;    // where the advance takes the orbits (0: none started)
    std::unique_ptr<Advance> advance_;
    // The colour of every count below the highest limit begun so far.
    std::vector<uint16_t> colours_;
    int32_t colour_remainder_ = 0;  // the last count of colours_ mod the cycle
    std::vector<Row> rows_;
    // Every row's list, row after row, each as long as a row, then every row's picture,
    // in one allocation; its pages are first touched by the workers that fill them.
    std::unique_ptr<uint16_t[]> lists_;
};
