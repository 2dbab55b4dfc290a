// SPDX-License-Identifier: MIT
// Wall-clock helpers for the backends (the headless backend keeps its own clock).
#pragma once

#include <cstdint>

namespace taruk_posix {
uint32_t MonotonicMs(); // wraps at 2^32 like the engine's tick
void SleepMs(uint32_t ms);
} // namespace taruk_posix
