// The start of every kernel benchmark program: the kernel path this machine runs and
// its usable cores first, so that figures from different machines can be read side by
// side, then Google Benchmark over what `register_all` registered.
#pragma once

int run_kernel_benchmarks(int argc, char** argv, void (*register_all)());
