// The lane machine over plain arrays of four doubles: for processors without AVX2. The
// compiler may map the four-wide operations onto whatever vectors the target has; the
// results cannot change, since every operation is a single rounded IEEE operation.
#include <cmath>
#include <cstdint>

#include "engine/escape_kernel_paths.h"
#include "engine/escape_time.h"

namespace {

#include "engine/lane_ops_portable.inc"

#include "engine/escape_lanes.inc"

}  // namespace

void escape_points_portable(const EscapePoints& points, const EscapeParams& params, int32_t* steps,
                            unsigned char* colours, const EscapeOrbits* orbits) {
    escape_points_lanes(points, params, steps, colours, orbits);
}
