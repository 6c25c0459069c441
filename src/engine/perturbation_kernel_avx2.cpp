// The deep lane machine on AVX2: only this file is compiled for AVX2 (and not for FMA,
// so no multiply and add can ever be fused); the run-time check picks it.
#include <cstdint>

#include "engine/escape_time.h"
#include "engine/perturbation_kernel_paths.h"

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

#include "engine/lane_ops_avx2.inc"

#include "engine/perturbation_lanes.inc"

}  // namespace

void perturbation_points_avx2(const EscapePoints& offsets, const DeepParams& params, int32_t* steps,
                              unsigned char* colours) {
    perturbation_points_lanes(offsets, params, steps, colours);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
