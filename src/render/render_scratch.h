// SPDX-License-Identifier: MIT
// The renderer's own working memory, kept in the Engine so nothing is allocated per
// frame: its copies of the textures, the tile map with a solid border in the form the
// ray walk reads, the slices of the frame's columns, the row table, and the sprites
// ordered, projected and laid out once per frame.
#pragma once

#include <cstdint>

#include "render/cast.h"
#include "render/derived_textures.h"
#include "render/frame.h"
#include "world/texture_bank.h"
#include "world/world_state.h"

// A slice shorter than the screen is never clipped: it starts at texture position 0
// and steps by 128 texels over its height, so the texel each of its rows shows
// depends on the height alone. These are those texels for every such height, so the
// row loop reads them instead of stepping a position.
constexpr int32_t kTabledHeights = kScreenHeight; // heights 1 .. kScreenHeight - 1
// Rows of an unclipped slice of height h: the rows from the horizon minus half the
// height to the horizon plus half of it.
constexpr int32_t TabledRows(int32_t h) {
    return 2 * (h >> 1) + 1;
}
constexpr int32_t TabledRowCount() {
    int32_t n = 0;
    for (int32_t h = 1; h < kTabledHeights; ++h) n += TabledRows(h);
    return n;
}
struct SliceRowTable {
    bool built = false;
    int32_t first[kTabledHeights] = {}; // where height h's rows start in `texel`
    uint8_t texel[TabledRowCount()] = {};
};

// A sprite placed on the screen; drawn only when `drawn` is set.
struct ProjectedSprite {
    int32_t depth;
    int32_t left;
    int32_t top;
    int32_t firstCol;
    int32_t lastCol;
    int32_t firstRow;
    int32_t lastRow;
    uint32_t step;
    uint32_t slot;
    bool drawn;
};

// A run of neighbouring screen columns of one sprite that one pass draws.
struct SpriteRun {
    int16_t first;
    int16_t last;
};

struct RenderScratch {
    DerivedTextures textures;
    ColumnSlice slices[kScreenWidth] = {};
    SliceRowTable rowTable;
    int32_t glassColumns = 0; // the columns of this frame that show a glass face
    // Draws every slice by column walks and pairs even where the processor has vector
    // gathers, so that a test can hold those paths against the reference everywhere.
    bool columnWalksOnly = false;
    TileMaps maps;
    // The frame's sprites far to near: level index and squared distance by position.
    uint32_t spriteCount = 0;
    int32_t spriteOrder[kMaxSprites] = {};
    uint32_t spriteDistance[kMaxSprites] = {};
    ProjectedSprite sprites[kMaxSprites] = {};
    // Laid out with them, as both passes read them: the column runs of each pass
    // (behind the glass, then in front of it); the texture column of each screen
    // column that shows one of the slot's opaque texture columns; and the first such
    // screen column of each of those texture columns.
    int32_t spriteRunCount[kMaxSprites][2] = {};
    SpriteRun spriteRuns[kMaxSprites][2][kScreenWidth / 2 + 1] = {};
    uint8_t spriteTextureColumn[kMaxSprites][kScreenWidth] = {};
    int16_t spriteColumnStart[kMaxSprites][kTextureSize + 1] = {};
};
