// The lane machine on AVX2: four doubles a vector. Only this file is compiled for AVX2
// (and not for FMA, so no multiply and add can ever be fused); everything it includes
// after the target switch lives in an anonymous namespace, so none of its code can be
// picked by the linker for callers on processors without AVX2.
#include <cstdint>

#include "engine/escape_kernel_paths.h"
#include "engine/escape_time.h"

#include <immintrin.h>

// Only the functions of this file are built for AVX2; the run-time check picks them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

#include "engine/lane_ops_avx2.inc"

#include "engine/escape_lanes.inc"

}  // namespace

void escape_points_avx2(const EscapePoints& points, const EscapeParams& params, int32_t* steps,
                        unsigned char* colours, const EscapeOrbits* orbits) {
    escape_points_lanes(points, params, steps, colours, orbits);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
