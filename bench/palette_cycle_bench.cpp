// Palette cycling on the largest screen, 1280 × 1024 (VESA mode 0x107): one step of
// the explorer's cycle is a rotation of 255 DAC registers and one present of the
// visible picture through the DAC. The frames per second reached here bound the pace
// of cycling; they must stay far above the 100 steps a second of cycle speed 1.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "state/program_state.h"
#include "display/display_ops.h"
#include "palette/palette_cycle.h"
#include "platform/graphics_screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/vesa_kit.h"
#include "platform/vga_dac.h"

namespace {

void set_up_largest_screen() {
    fresh_program_state();
    headless_select();
    state().video_type = 1;
    initSuperVGA();
    setSuperVGAMode(0x107);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1280; ++x) putPixel(x, y, 1 + (x * 7 + y * 3) % 254);
    for (int n = 0; n < 256; ++n)
        dac_set_register(n, {static_cast<uint8_t>(n % 64), static_cast<uint8_t>((n / 4) % 64), 32});
}

// One cycling step and the conversion of the whole visible picture through the DAC,
// which is what the window does once per displayed frame.
void BM_CycleStepAndPresent(benchmark::State& run) {
    set_up_largest_screen();
    std::vector<uint32_t> frame(1280u * 1024u);
    for (auto _ : run) {
        rotate_palette(1, 255, 1);
        screen_render_rgb(frame.data(), 1280);
        benchmark::DoNotOptimize(frame.data());
    }
    run.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(run.iterations()), benchmark::Counter::kIsRate);
    restoreMode();
}
BENCHMARK(BM_CycleStepAndPresent)->Unit(benchmark::kMillisecond);

// The 768 port writes of a rotation must not each convert the picture: one step and
// one poll present once at most.
void BM_PresentsPerCycleStep(benchmark::State& run) {
    set_up_largest_screen();
    long before = screen_presents();
    long steps = 0;
    for (auto _ : run) {
        rotate_palette(1, 255, 1);
        display_wait_frame();
        ++steps;
    }
    run.counters["presents_per_step"] = static_cast<double>(screen_presents() - before) / static_cast<double>(steps);
    restoreMode();
}
BENCHMARK(BM_PresentsPerCycleStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
