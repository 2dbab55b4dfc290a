// SPDX-License-Identifier: MIT
// The projection every stage shares: the focal length and the wall height scale, the
// 128 texels a face spans over its height, and MeasureSlice, which turns a ray's
// crossing of a face into the depth, the rows and the texture column the screen shows.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "render/frame.h"
#include "world/texture_bank.h"
#include "world/world_state.h"

// The focal length in pixels (close to 160 / tan(half the field of view)), one tile's
// height in pixels at depth 1, and that height over ray distances kept in 1/256 world
// units (a wall slice is this / perp).
constexpr int32_t kFocalPixels = 239;
constexpr uint32_t kTileHeightAtUnitDepth = kFocalPixels * kTileUnits; // 15296
constexpr uint32_t kWallHeightScale = kTileHeightAtUnitDepth * 256;

// 128 texels over a face's height, in 16.16.
constexpr uint32_t kTextureSpan = static_cast<uint32_t>(kTextureSize) << 16;
constexpr int32_t kTexMask = kTextureSize - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;
// Rounding of a perpendicular distance to whole world units.
constexpr uint32_t kHalfWorldUnit = 128;

// One crossing of a tile face as the screen sees it.
struct Slice {
    int32_t depth;  // whole world units, >= 1
    int32_t height; // unclamped, >= 1
    int32_t half;
    int32_t top;
    int32_t bottom;
    int32_t texColumn;
};

// Written with selects rather than branches on the side and the direction: those
// change from column to column where a corner is in view.
inline Slice MeasureSlice(int32_t rayDist, int32_t side, int32_t dirX, int32_t dirY,
                          int32_t columnCosine, const Camera& camera) {
    Slice s;
    int32_t perp = fx::MulFixed16(rayDist, columnCosine);
    perp = perp <= 1 ? 1 : perp;
    const uint32_t rounded = (static_cast<uint32_t>(perp) + kHalfWorldUnit) >> 8;
    s.depth = rounded == 0 ? 1 : static_cast<int32_t>(rounded);
    const uint32_t height = kWallHeightScale / static_cast<uint32_t>(perp);
    s.height = height < 1 ? 1 : static_cast<int32_t>(height);
    s.half = s.height >> 1;
    s.top = kHorizonRow - s.half < 0 ? 0 : kHorizonRow - s.half;
    s.bottom = kHorizonRow + s.half > kLastRow ? kLastRow : kHorizonRow + s.half;

    // Hit coordinate along the face in Fixed16 world units; two texels per world
    // unit. Mirrored so that every face, seen from the front, starts at texture
    // column 127 on its left; 127 - u is u ^ 127 for u in 0..127.
    const bool sideY = side != 0;
    const int32_t along = sideY ? dirX : dirY;
    const int32_t origin = fx::Shl(sideY ? camera.x : camera.y, 16);
    const int32_t w = fx::Add(fx::MulShift(rayDist, along, 8), origin);
    const bool mirror = sideY ? dirY < 0 : dirX > 0;
    s.texColumn = (static_cast<int32_t>(fx::Shr(static_cast<uint32_t>(w), 15)) & kTexMask) ^
                  (mirror ? kTexMask : 0);
    return s;
}
