#include "platform/random.h"

#include <cstdint>

namespace {
// A linear congruential generator of the classic run-time kind: 32-bit state, the
// high half's low 15 bits as the result.
uint32_t g_seed = 1;
}  // namespace

void rng_seed(unsigned seed) { g_seed = seed; }

int rng_next() {
    g_seed = g_seed * 22695477u + 1u;
    return static_cast<int>((g_seed >> 16) & 0x7FFFu);
}
