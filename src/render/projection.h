// The perspective projection shared by walls and sprites: how tall a one-tile object
// appears at a given distance.
#pragma once

#include <cstdint>

#include "world/world_state.h"

// Pixels; close to 160 / tan(half the field of view).
constexpr int32_t kFocalLength = 239;
// Projected height of a one-tile object at depth 1 (whole world units): the height
// at depth d is this / d.
constexpr uint32_t kTileProjection = static_cast<uint32_t>(kFocalLength * kTileUnits); // 15296
