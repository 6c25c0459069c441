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

using V = __m256d;
using M = __m256d;

inline V vload(const double* p) { return _mm256_load_pd(p); }
inline V vloadu(const double* p) { return _mm256_loadu_pd(p); }
inline void vstore(double* p, V a) { _mm256_store_pd(p, a); }
inline V vset1(double d) { return _mm256_set1_pd(d); }
inline V vadd(V a, V b) { return _mm256_add_pd(a, b); }
inline V vsub(V a, V b) { return _mm256_sub_pd(a, b); }
inline V vmul(V a, V b) { return _mm256_mul_pd(a, b); }
inline V vdiv(V a, V b) { return _mm256_div_pd(a, b); }
inline V vfloor(V a) { return _mm256_floor_pd(a); }
// Ordered "greater": false for NaN, as the C comparison m > horizon is.
inline M vgt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
// Not "less or equal": true for NaN.
inline M vnle(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLE_UQ); }
inline M vlt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
inline M vle(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
inline M mall() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }
inline M mand(M a, M b) { return _mm256_and_pd(a, b); }
inline M mandnot(M a, M b) { return _mm256_andnot_pd(b, a); }
inline int mbits(M m) { return _mm256_movemask_pd(m); }
inline V vblend(V a, V b, M m) { return _mm256_blendv_pd(a, b, m); }
// The value unchanged, but unknown to the optimiser, which would otherwise turn a
// product by 2.0 back into a sum.
inline V vopaque(V a) {
    __asm__("" : "+x"(a));
    return a;
}
// a where m is set, 0 elsewhere.
inline V vwhere(M m, V a) { return _mm256_and_pd(m, a); }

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
