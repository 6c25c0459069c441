// The lane machine over plain arrays of four doubles: for processors without AVX2. The
// compiler may map the four-wide operations onto whatever vectors the target has; the
// results cannot change, since every operation is a single rounded IEEE operation.
#include <cmath>
#include <cstdint>

#include "engine/escape_kernel_paths.h"
#include "engine/escape_time.h"

namespace {

struct V {
    double v[4];
};
struct M {
    bool b[4];
};

inline V vload(const double* p) { return V{{p[0], p[1], p[2], p[3]}}; }
inline V vloadu(const double* p) { return vload(p); }
inline void vstore(double* p, V a) {
    for (int l = 0; l < 4; ++l) p[l] = a.v[l];
}
inline V vset1(double d) { return V{{d, d, d, d}}; }
inline V vadd(V a, V b) {
    for (int l = 0; l < 4; ++l) a.v[l] = a.v[l] + b.v[l];
    return a;
}
inline V vsub(V a, V b) {
    for (int l = 0; l < 4; ++l) a.v[l] = a.v[l] - b.v[l];
    return a;
}
inline V vmul(V a, V b) {
    for (int l = 0; l < 4; ++l) a.v[l] = a.v[l] * b.v[l];
    return a;
}
inline V vdiv(V a, V b) {
    for (int l = 0; l < 4; ++l) a.v[l] = a.v[l] / b.v[l];
    return a;
}
inline V vfloor(V a) {
    for (int l = 0; l < 4; ++l) a.v[l] = std::floor(a.v[l]);
    return a;
}
inline M vgt(V a, V b) {
    M m;
    for (int l = 0; l < 4; ++l) m.b[l] = a.v[l] > b.v[l];
    return m;
}
inline M vnle(V a, V b) {
    M m;
    for (int l = 0; l < 4; ++l) m.b[l] = !(a.v[l] <= b.v[l]);
    return m;
}
inline M vlt(V a, V b) {
    M m;
    for (int l = 0; l < 4; ++l) m.b[l] = a.v[l] < b.v[l];
    return m;
}
inline M vle(V a, V b) {
    M m;
    for (int l = 0; l < 4; ++l) m.b[l] = a.v[l] <= b.v[l];
    return m;
}
inline M mall() { return M{{true, true, true, true}}; }
inline M mand(M a, M b) {
    for (int l = 0; l < 4; ++l) a.b[l] = a.b[l] && b.b[l];
    return a;
}
inline M mandnot(M a, M b) {
    for (int l = 0; l < 4; ++l) a.b[l] = a.b[l] && !b.b[l];
    return a;
}
inline int mbits(M m) { return (m.b[0] ? 1 : 0) | (m.b[1] ? 2 : 0) | (m.b[2] ? 4 : 0) | (m.b[3] ? 8 : 0); }
inline V vblend(V a, V b, M m) {
    for (int l = 0; l < 4; ++l) a.v[l] = m.b[l] ? b.v[l] : a.v[l];
    return a;
}
inline V vopaque(V a) { return a; }
inline V vwhere(M m, V a) {
    for (int l = 0; l < 4; ++l) a.v[l] = m.b[l] ? a.v[l] : 0.0;
    return a;
}

#include "engine/escape_lanes.inc"

}  // namespace

void escape_points_portable(const EscapePoints& points, const EscapeParams& params, int32_t* steps,
                            unsigned char* colours, const EscapeOrbits* orbits) {
    escape_points_lanes(points, params, steps, colours, orbits);
}
