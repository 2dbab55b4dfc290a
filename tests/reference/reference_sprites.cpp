// SPDX-License-Identifier: MIT
// The reference sprite pass: orders the level's sprites far to near, projects each into
// camera space, clips it to the screen and draws its visible columns behind nearer
// walls, in the pass (before or after the glass) that its depth calls for.
#include "reference/reference_renderer.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/render.h"
#include "render/shading.h"

namespace reference {

namespace {

constexpr int32_t kNearestDepth = 8;  // sprites at or nearer than this are not projected
constexpr int32_t kFocalLength = 239; // pixels; close to 160 / tan(half field of view)
constexpr uint32_t kUnitHeight = kFocalLength * kTileUnits; // 15296: one tile's height at depth 1
constexpr int32_t kUnitScale = 0x10000;     // Fixed16 1.0, used when a sprite's scale is 0
constexpr uint32_t kTexelSpan = 128u << 16; // 128 texels in 16.16, spread over the size
constexpr int32_t kLastColumn = kScreenWidth - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;

// ShadeByDistance at one depth keeps a texel, halves it or replaces it by a
// constant; which of the three shows in what it makes of white. Fixed for a whole
// sprite, it is applied as ((texel AND mask) >> shift) OR constant.
struct TexelShade {
    uint32_t mask;
    uint32_t shift;
    uint32_t constant;
};

inline TexelShade ShadeAt(int32_t depth) {
    const uint32_t white = ShadeByDistance(0xFFFFFFu, depth);
    if (white == 0xFFFFFFu) return {0xFFFFFFFFu, 0, 0};
    if (white == fx::HalvePixel(0xFFFFFFu)) return {0xFEFEFEu, 1, 0};
    return {0, 0, white};
}

// One screen row of a sprite over its visible column runs. Transparent texels keep
// the pixel; the select is branch-free, as the key comes and goes at every edge.
inline void DrawRow(uint32_t* out, const uint32_t* texels, const uint8_t* textureColumn,
                    const int32_t* runFirst, const int32_t* runLast, int32_t runs,
                    TexelShade shade) {
    for (int32_t r = 0; r < runs; ++r) {
        for (int32_t col = runFirst[r]; col <= runLast[r]; ++col) {
            const uint32_t texel = texels[textureColumn[col]];
            const uint32_t shaded = ((texel & shade.mask) >> shade.shift) | shade.constant;
            out[col] = texel == kTransparentKey ? out[col] : shaded;
        }
    }
}

} // namespace

void DrawSprites(Engine& e, int32_t pass) {
    Level& level = e.world.level;
    uint32_t count = level.spriteCount;
    if (count == 0) return;
    if (count > static_cast<uint32_t>(kMaxSprites)) count = kMaxSprites; // the table's capacity
    const Camera& cam = e.world.camera;
    const int32_t inverse = fx::WrapAngle(fx::Sub(kAngles, cam.angle));
    const int32_t c = e.tables.cosineTable[inverse];
    const int32_t s = e.tables.sineTable[inverse];

    int32_t order[kMaxSprites];
    for (uint32_t i = 0; i < count; ++i) {
        SpriteRecord& sprite = level.sprites[i];
        const int32_t dx = fx::Sub(sprite.x, cam.x);
        const int32_t dy = fx::Sub(sprite.y, cam.y);
        sprite.distanceSq = fx::Add(fx::Mul(dx, dx), fx::Mul(dy, dy));
        order[i] = static_cast<int32_t>(i);
    }
    // Straight insertion, farthest first; the strict comparison keeps equal
    // distances in index order, so the higher index is drawn last, on top.
    for (uint32_t i = 1; i < count; ++i) {
        const int32_t key = order[i];
        const uint32_t keyDistance = static_cast<uint32_t>(level.sprites[key].distanceSq);
        int32_t j = static_cast<int32_t>(i) - 1;
        while (j >= 0 && static_cast<uint32_t>(level.sprites[order[j]].distanceSq) < keyDistance) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = key;
    }
    if (pass != 1 && pass != 2) return; // there are only the two passes to draw

    uint8_t textureColumn[kScreenWidth];
    int32_t runFirst[kScreenWidth / 2 + 1];
    int32_t runLast[kScreenWidth / 2 + 1];

    for (uint32_t n = 0; n < count; ++n) {
        const SpriteRecord& sprite = level.sprites[order[n]];
        const int32_t dx = fx::Sub(sprite.x, cam.x);
        const int32_t dy = fx::Sub(sprite.y, cam.y);
        const int32_t depth = fx::Sub(fx::MulFixed16(dx, c), fx::MulFixed16(dy, s));
        const int32_t lateral = fx::Add(fx::MulFixed16(dx, s), fx::MulFixed16(dy, c));
        if (depth <= kNearestDepth) continue;

        const int32_t centre = fx::Add(fx::Mul(lateral, kFocalLength) / depth, kCentreColumn);
        const int32_t size = static_cast<int32_t>(kUnitHeight / static_cast<uint32_t>(depth));
        const int32_t k = sprite.scale != 0 ? sprite.scale : kUnitScale;
        int32_t spriteSize = fx::MulFixed16(size, k);
        if (spriteSize <= 0) spriteSize = 1;

        const int32_t left = fx::Sub(centre, spriteSize >> 1);
        const int32_t bottom = kHorizonRow + (size >> 1);
        const int32_t top = fx::Sub(bottom, spriteSize);
        const int32_t firstCol = left < 0 ? 0 : left;
        int32_t lastCol = fx::Sub(fx::Add(left, spriteSize), 1);
        if (lastCol > kLastColumn) lastCol = kLastColumn;
        if (firstCol > lastCol) continue;
        const int32_t firstRow = top < 0 ? 0 : top;
        const int32_t lastRow = bottom > kLastRow ? kLastRow : bottom;
        if (firstRow > lastRow) continue;

        // The runs of columns this pass draws, and the texture column of each screen
        // column. Drawing then goes row by row over the runs, reading texture rows and
        // writing the picture in memory order; every pixel gets the texel it would
        // get column by column, since a sprite never writes a pixel twice.
        const uint32_t step = kTexelSpan / static_cast<uint32_t>(spriteSize);
        int32_t runs = 0;
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const int32_t g = e.glassSpan.distance[col];
            const bool inFrontOfGlass = g != 0 && depth < g;
            if (inFrontOfGlass != (pass == 2) || depth >= e.columnDepth.depth[col]) continue;
            textureColumn[col] = static_cast<uint8_t>(
                (static_cast<uint32_t>(fx::Sub(col, left)) * step >> 16) & 127u);
            if (runs > 0 && runLast[runs - 1] == col - 1) {
                runLast[runs - 1] = col;
            } else {
                runFirst[runs] = col;
                runLast[runs] = col;
                ++runs;
            }
        }
        if (runs == 0) continue;

        const uint32_t* texture = e.textures.slots[sprite.texture & (kTextureSlots - 1)];
        const TexelShade shade = ShadeAt(depth);
        uint32_t pos = static_cast<uint32_t>(fx::Sub(firstRow, top)) * step;
        for (int32_t row = firstRow; row <= lastRow; ++row, pos += step) {
            const uint32_t* texels = texture + ((pos >> 16) & 127u) * kTextureSize;
            DrawRow(e.frame.pixels + row * kScreenWidth, texels, textureColumn, runFirst, runLast,
                    runs, shade);
        }
    }
}

} // namespace reference
