// SPDX-License-Identifier: MIT
// The cast stage: one ray per screen column through the tile map. It reads the camera,
// the level's tiles and the angle tables, and writes each column's slice (rows,
// texture column, walk and shade), its wall depth and the nearest glass face it
// crossed. The padded tile maps it walks are kept from frame to frame and rebuilt only
// when the level's tiles change.
#pragma once

#include <cstdint>

#include "render/angle_tables.h"
#include "render/frame.h"
#include "world/world_state.h"

// The tile map with one ring of solid cells around it.
constexpr int32_t kPaddedMapSize = kMapSize + 2;
constexpr int32_t kPaddedTileCount = kPaddedMapSize * kPaddedMapSize;

// How a column's wall texels reach the picture: as read from their column copy, that
// copy's texel halved once more, or one value in place of them all.
enum class SliceShade : uint8_t { Keep, Halve, Fill };

// A wall slice as the column loop draws it.
struct ColumnSlice {
    int32_t top;
    int32_t bottom;
    uint32_t pos;
    uint32_t step;
    uint32_t fill;  // the value of a Fill slice
    int32_t texels; // offset of the texture column in DerivedTextures::columns
    int32_t height; // the unclamped slice height, which picks the row walk
    SliceShade shade;
};

// The tile classes and codes at (row + 1) * kPaddedMapSize + column + 1, built from
// `tiles`, the copy of the level's tiles they were made from.
struct TileMaps {
    uint8_t tileClass[kPaddedTileCount] = {};
    uint8_t tileCode[kPaddedTileCount] = {};
    uint8_t tiles[kTileCount] = {};
    bool valid = false;
};

struct CastInput {
    const Camera& camera;
    const Level& level;
    const AngleTables& tables;
};

struct CastOutput {
    ColumnSlice* slices; // kScreenWidth of them
    ColumnDepth& depth;
    GlassSpan& glass;
};

// Casts every column; returns how many show a glass face.
int32_t CastColumns(const CastInput& in, TileMaps& maps, const CastOutput& out);
