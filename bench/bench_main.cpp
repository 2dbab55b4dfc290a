// SPDX-License-Identifier: MIT
// The entry point of taruk-bench: Google Benchmark's own main over every registered benchmark.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
