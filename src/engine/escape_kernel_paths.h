// The per-instruction-set entry points behind escape_kernel.h. Each writes either
// step counts (`steps` not null) or colour bytes; with `orbits` (steps only) the
// points go on from carried orbits.
#pragma once

#include <cstdint>

#include "engine/escape_kernel.h"

void escape_points_portable(const EscapePoints& points, const EscapeParams& params, int32_t* steps,
                            unsigned char* colours, const EscapeOrbits* orbits = nullptr);

// Only to be called where the processor has AVX2 (kernel_path_available tells).
void escape_points_avx2(const EscapePoints& points, const EscapeParams& params, int32_t* steps,
                        unsigned char* colours, const EscapeOrbits* orbits = nullptr);
