// The run-time library's pseudo-random generator: 0 to 32767, seeded by the program.
#pragma once

constexpr int RAND_LIMIT = 32767;

void rng_seed(unsigned seed);
int rng_next();
