// SPDX-License-Identifier: MIT
// Sine and cosine by angle (512 per turn, Fixed16), the per-column ray offset and
// fisheye correction that fix the field of view, and the ray's grid increments by
// angle. Built once (the trigonometry with floating point); every later use is integer.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "render/frame.h"
#include "render/projection.h"
#include "world/world_state.h"

struct AngleTables {
    // Stored as one block: the cosine of angle a is entry 512 + a of the block.
    int32_t sineTable[kAngles] = {};
    int32_t cosineTable[kAngles] = {};
    int32_t columnAngleTable[kScreenWidth] = {};
    int32_t columnCosineTable[kScreenWidth] = {};
    // Ray length per tile crossed along x and along y for a ray at each angle, in
    // 1/256 world units: 2^30 / |cos| and 2^30 / |sin|, or kNeverCrossed when the
    // component is 0. They depend on the angle alone, so the caster divides no more.
    int32_t rayIncrementX[kAngles] = {};
    int32_t rayIncrementY[kAngles] = {};
};

// Stands in for an infinite increment or side distance along an axis the ray never
// crosses.
constexpr int32_t kNeverCrossed = 0x3FFFFFFF;

void BuildAngleTables(AngleTables& tables);
