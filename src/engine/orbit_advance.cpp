// The advance of the carried orbits: while the caller runs passes that only take known
// counts (which need no worker), the workers run the orbits on for the next pass that
// computes. They touch only the orbits (z in place) and the end of each row's list,
// where they leave each orbit's steps; the caller touches neither until that pass.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>

#include "engine/carried_orbits.h"
#include "engine/render_threads.h"
#include "engine/thread_pool.h"

namespace {

// Rows an advance's worker takes at a time: few enough that the workers end together.
constexpr int ADVANCE_ROWS = 4;

}  // namespace

CarriedOrbits::~CarriedOrbits() {
    if (!advance_) return;
    // A render that ends (a key, the last pass) wants none of the steps: the workers
    // stop after the rows in their hands.
    advance_->next_row = rows();
    advance_->pool->close();
}

void CarriedOrbits::start_advance(int32_t steps, int32_t highest) {
    if (fresh_ || advanced_to_ != 0 || advance_) return;
    const int32_t to = std::min({carried_ + steps, highest, HIGHEST_COUNT});
    ThreadPool* const pool = render_pool();
    if (!pool || to <= carried_) return;
    advance_ = std::make_unique<Advance>();
    advance_->pool = pool;
    advanced_to_ = to;
    if (!pool->try_start([this] { advance_work(); })) {
        advance_.reset();
        advanced_to_ = 0;
    }
}

void CarriedOrbits::advance_rows_left() {
    Advance& advance = *advance_;
    const int32_t more = advanced_to_ - carried_;
    Scratch scratch(std::max(CALL_PIXELS, re_.size()));
    for (;;) {
        const int first = advance.next_row.fetch_add(ADVANCE_ROWS);
        if (first >= rows()) return;
        run_kernel(first, std::min(first + ADVANCE_ROWS, rows()), more, scratch,
                   [&](Row& row, const int32_t* steps, const double* zr, const double* zi) {
                       uint16_t* const taken = advance_steps(row);
                       for (int32_t j = 0; j < row.orbits; ++j) {
                           taken[j] = static_cast<uint16_t>(steps[j]);
                           if (steps[j] < more) continue;
                           row.zr[j] = zr[j];
                           row.zi[j] = zi[j];
                       }
                   });
    }
}

void CarriedOrbits::advance_work() {
    Advance& advance = *advance_;
    if (advance.pool->workers() > 1 && advance.one_stays_out.exchange(false)) return;
    try {
        advance_rows_left();
    } catch (...) {
        // Met by the caller where it waits; the other workers stop at their next rows.
        std::lock_guard<std::mutex> lock(advance.mutex);
        if (!advance.failure) advance.failure = std::current_exception();
        advance.next_row = rows();
    }
}

void CarriedOrbits::finish_advance() {
    if (!advance_) return;
    advance_->pool->close();
    const std::exception_ptr failure = advance_->failure;
    // Rows no worker took (all of them, when none had woken yet) are done here.
    if (!failure) advance_rows_left();
    advance_.reset();
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        // As operator new would: the program's handler first (it may end the program).
        if (std::new_handler handler = std::get_new_handler()) handler();
        throw;
    }
}

void CarriedOrbits::merge_advance() {
    const int32_t more = advanced_to_ - carried_;
    Scratch scratch(re_.size() + 1);
    uint32_t* const keys = scratch.keys.get();
    int32_t* const steps = scratch.steps.get();
    for (Row& row : rows_) {
        const uint16_t* const taken = advance_steps(row);
        for (int32_t j = 0; j < row.orbits; ++j) steps[j] = taken[j];
        // The counts known stay known; the orbits that left within the advance join them.
        int count = 0;
        for (int32_t k = row.known_begin; k < row.known_end; ++k) keys[count++] = known_key(row.lv[k], row.lx[k]);
        int kept = 0;
        for (int32_t j = 0; j < row.orbits; ++j) {
            if (steps[j] < more) {
                keys[count++] = known_key(carried_ + steps[j], row.ox[j]);
                continue;
            }
            row.zr[kept] = row.zr[j];
            row.zi[kept] = row.zi[j];
            row.ox[kept++] = row.ox[j];
        }
        row.orbits = kept;
        std::sort(keys, keys + count);
        for (int k = 0; k < count; ++k) {
            row.lx[k] = static_cast<uint16_t>(keys[k] & 0xFFFF);
            row.lv[k] = static_cast<uint16_t>(keys[k] >> 16);
        }
        row.coloured_begin = row.known_begin = 0;
        row.known_end = count;
        row.next_known = count > 0 ? row.lv[0] : NO_COUNT;
    }
}
