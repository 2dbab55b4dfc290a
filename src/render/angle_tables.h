// Sine and cosine by angle (512 per turn, Fixed16) and the per-column ray offset and
// fisheye correction that fix the field of view. Built once with floating point;
// every later use is integer.
#pragma once

#include <cstdint>

constexpr int32_t kAngles = 512;

struct AngleTables {
    // Stored as one block: the cosine of angle a is entry 512 + a of the block.
    int32_t SineTable[kAngles] = {};
    int32_t CosineTable[kAngles] = {};
    int32_t ColumnAngleTable[320] = {};
    int32_t ColumnCosineTable[320] = {};
};

void BuildAngleTables(AngleTables& tables);
