// SPDX-License-Identifier: MIT
// The sprite pass: orders the level's sprites far to near, projects each into camera
// space and onto the screen and lays out its columns once per frame; each pass then
// draws, of every sprite, the column runs that lie behind no nearer wall and on its
// side of the glass.
#include "render/sprites.h"

#include "engine/fixed.h"
#include "render/projection.h"
#include "render/shading.h"

namespace {

constexpr int32_t kNearestDepth = 8;    // sprites at or nearer than this are not projected
constexpr int32_t kUnitScale = 0x10000; // Fixed16 1.0, used when a sprite's scale is 0
constexpr int32_t kLastColumn = kScreenWidth - 1;

// A sprite row over the screen columns from..to. Where the texture row's opaque span
// holds no key, every texel is drawn as it comes; elsewhere transparent texels keep
// the pixel.
template <typename Shade>
inline void DrawSolidSpan(uint32_t* out, const uint32_t* texels, const uint8_t* textureColumn,
                          int32_t from, int32_t to, Shade shade) {
#pragma GCC unroll 4
    for (int32_t col = from; col <= to; ++col) out[col] = shade(texels[textureColumn[col]]);
}

template <typename Shade>
inline void DrawKeyedSpan(uint32_t* out, const uint32_t* texels, const uint8_t* textureColumn,
                          int32_t from, int32_t to, Shade shade) {
    for (int32_t col = from; col <= to; ++col) {
        const uint32_t texel = texels[textureColumn[col]];
        if (texel != kTransparentKey) out[col] = shade(texel);
    }
}

// A sprite's texture columns and where they start on the screen, with the opaque
// spans of its texture's rows.
struct SpriteColumns {
    const uint8_t* textureColumn;
    const int16_t* columnStart;
    // Read as bank.opaqueFirst[slot][v] and so on, the three arrays of a row are
    // one address apart by constants, which leaves registers for the row loop.
    const DerivedTextures* bank;
    uint32_t slot;
};

// One column run of a sprite, row by row, reading texture rows and writing the
// picture in memory order; every pixel gets the texel it would get column by column,
// since a sprite never writes a pixel twice. Texture columns grow with the screen
// column (the sprite spans 128 texels at most), so the opaque span of a texture row
// is one range of screen columns, and the rest of the row is never visited.
template <typename Shade>
void DrawRun(uint32_t* pixels, const ProjectedSprite& p, const uint32_t* texture,
             const SpriteColumns& s, SpriteRun run, Shade shade) {
    const int32_t runFirst = run.first;
    const int32_t runLast = run.last;
    const uint32_t step = p.step;
    const int32_t lastRow = p.lastRow;
    uint32_t pos = static_cast<uint32_t>(fx::Sub(p.firstRow, p.top)) * step;
    uint32_t* out = pixels + p.firstRow * kScreenWidth;
    for (int32_t row = p.firstRow; row <= lastRow; ++row, pos += step, out += kScreenWidth) {
        const uint32_t v = (pos >> 16) & 127u;
        const int32_t first = s.bank->opaqueFirst[s.slot][v];
        const int32_t last = s.bank->opaqueLast[s.slot][v];
        if (first > last) continue;
        const int32_t lo = s.columnStart[first];
        const int32_t hi = s.columnStart[last + 1] - 1;
        const int32_t from = runFirst > lo ? runFirst : lo;
        const int32_t to = runLast < hi ? runLast : hi;
        const uint32_t* texels = texture + v * kTextureSize;
        if (s.bank->opaqueSolid[s.slot][v] != 0) {
            DrawSolidSpan(out, texels, s.textureColumn, from, to, shade);
        } else {
            DrawKeyedSpan(out, texels, s.textureColumn, from, to, shade);
        }
    }
}

// ShadeByDistance at one depth keeps a texel, halves it or replaces it by a
// constant; which of the three shows in what it makes of white. The runs are drawn
// with that one rule.
void DrawSpriteRuns(uint32_t* pixels, const ProjectedSprite& p, const uint32_t* texture,
                    const SpriteColumns& s, const SpriteRun* runs, int32_t runCount) {
    const uint32_t white = ShadeByDistance(kWhite, p.depth);
    for (int32_t r = 0; r < runCount; ++r) {
        if (white == kWhite) {
            DrawRun(pixels, p, texture, s, runs[r], [](uint32_t t) { return t; });
        } else if (white == kWhiteHalved) {
            DrawRun(pixels, p, texture, s, runs[r], [](uint32_t t) { return fx::HalvePixel(t); });
        } else {
            DrawRun(pixels, p, texture, s, runs[r], [white](uint32_t) { return white; });
        }
    }
}

ProjectedSprite Project(const SpriteRecord& sprite, const Camera& cam, int32_t c, int32_t s) {
    ProjectedSprite p{};
    const int32_t dx = fx::Sub(sprite.x, cam.x);
    const int32_t dy = fx::Sub(sprite.y, cam.y);
    const int32_t depth = fx::Sub(fx::MulFixed16(dx, c), fx::MulFixed16(dy, s));
    const int32_t lateral = fx::Add(fx::MulFixed16(dx, s), fx::MulFixed16(dy, c));
    if (depth <= kNearestDepth) return p;

    const int32_t centre = fx::Add(fx::Mul(lateral, kFocalPixels) / depth, kCentreColumn);
    const int32_t size =
        static_cast<int32_t>(kTileHeightAtUnitDepth / static_cast<uint32_t>(depth));
    const int32_t k = sprite.scale != 0 ? sprite.scale : kUnitScale;
    int32_t spriteSize = fx::MulFixed16(size, k);
    if (spriteSize <= 0) spriteSize = 1;

    p.depth = depth;
    p.left = fx::Sub(centre, spriteSize >> 1);
    const int32_t bottom = kHorizonRow + (size >> 1);
    p.top = fx::Sub(bottom, spriteSize);
    p.firstCol = p.left < 0 ? 0 : p.left;
    p.lastCol = fx::Sub(fx::Add(p.left, spriteSize), 1);
    if (p.lastCol > kLastColumn) p.lastCol = kLastColumn;
    p.firstRow = p.top < 0 ? 0 : p.top;
    p.lastRow = bottom > kLastRow ? kLastRow : bottom;
    p.step = kTextureSpan / static_cast<uint32_t>(spriteSize);
    p.slot = sprite.texture & (kTextureSlots - 1);
    p.drawn = p.firstCol <= p.lastCol && p.firstRow <= p.lastRow;
    return p;
}

// Lays out the sprite's columns for both passes, as nothing of this depends on the
// pass: the runs of columns that no nearer wall hides, split between the pass behind
// the glass (side 0) and the pass in front of it (side 1); the texture column of each
// screen column; and the first screen column of each texture column. Only the screen
// columns that show a texture column some row of the slot has opaque are laid out,
// and only those texture columns get a start; no row draws outside them.
void LayOutColumns(const SpriteInput& in, RenderScratch& r, uint32_t n) {
    const ProjectedSprite& p = r.sprites[n];
    int32_t* runCount = r.spriteRunCount[n];
    runCount[0] = 0;
    runCount[1] = 0;
    if (!p.drawn) return;
    const int32_t uFirst = in.textures.opaqueColumnFirst[p.slot];
    const int32_t uLast = in.textures.opaqueColumnLast[p.slot];
    if (uFirst > uLast) return;

    // Copies, since the byte stores below could otherwise alias them.
    const int32_t lastCol = p.lastCol;
    const int32_t depth = p.depth;
    const uint32_t step = p.step;
    int32_t col = p.firstCol;
    uint32_t pos = static_cast<uint32_t>(fx::Sub(col, p.left)) * step;
    while (col <= lastCol && static_cast<int32_t>((pos >> 16) & 127u) < uFirst) {
        ++col;
        pos += step;
    }
    const int32_t shownFirst = col;
    uint8_t* textureColumn = r.spriteTextureColumn[n];
    int16_t* columnStart = r.spriteColumnStart[n];
    int32_t u = uFirst;
    for (; col <= lastCol; ++col, pos += step) {
        const int32_t tc = static_cast<int32_t>((pos >> 16) & 127u);
        if (tc > uLast) break;
        textureColumn[col] = static_cast<uint8_t>(tc);
        for (; u <= tc; ++u) columnStart[u] = static_cast<int16_t>(col);
    }
    const int32_t shownEnd = col;
    for (; u <= uLast + 1; ++u) columnStart[u] = static_cast<int16_t>(shownEnd);

    SpriteRun* runs[2] = {r.spriteRuns[n][0], r.spriteRuns[n][1]};
    int32_t count[2] = {0, 0};
    int32_t side = -1; // the side of the run the previous column is in, -1 for none
    for (col = shownFirst; col < shownEnd; ++col) {
        const int32_t g = in.glass.distance[col];
        const int32_t colSide = depth >= in.depth.depth[col] ? -1 : g != 0 && depth < g ? 1 : 0;
        if (colSide == side) continue;
        if (side >= 0) runs[side][count[side] - 1].last = static_cast<int16_t>(col - 1);
        if (colSide >= 0) {
            runs[colSide][count[colSide]++] = SpriteRun{static_cast<int16_t>(col), 0};
        }
        side = colSide;
    }
    if (side >= 0) runs[side][count[side] - 1].last = static_cast<int16_t>(shownEnd - 1);
    runCount[0] = count[0];
    runCount[1] = count[1];
}

} // namespace

void PrepareSprites(const SpriteInput& in, RenderScratch& r) {
    const Level& level = in.level;
    uint32_t count = level.spriteCount;
    if (count > static_cast<uint32_t>(kMaxSprites)) count = kMaxSprites; // the table's capacity
    r.spriteCount = count;
    if (count == 0) return;
    const Camera& cam = in.camera;

    int32_t* order = r.spriteOrder;
    uint32_t* distance = r.spriteDistance;
    for (uint32_t i = 0; i < count; ++i) {
        const SpriteRecord& sprite = level.sprites[i];
        const int32_t dx = fx::Sub(sprite.x, cam.x);
        const int32_t dy = fx::Sub(sprite.y, cam.y);
        order[i] = static_cast<int32_t>(i);
        distance[i] = static_cast<uint32_t>(fx::Add(fx::Mul(dx, dx), fx::Mul(dy, dy)));
    }
    // Straight insertion, farthest first; the strict comparison keeps equal
    // distances in index order, so the higher index is drawn last, on top.
    for (uint32_t i = 1; i < count; ++i) {
        const int32_t key = order[i];
        const uint32_t keyDistance = distance[i];
        int32_t j = static_cast<int32_t>(i) - 1;
        while (j >= 0 && distance[j] < keyDistance) {
            order[j + 1] = order[j];
            distance[j + 1] = distance[j];
            --j;
        }
        order[j + 1] = key;
        distance[j + 1] = keyDistance;
    }

    const int32_t inverse = fx::WrapAngle(fx::Sub(kAngles, cam.angle));
    const int32_t c = in.tables.cosineTable[inverse];
    const int32_t s = in.tables.sineTable[inverse];
    for (uint32_t n = 0; n < count; ++n) {
        r.sprites[n] = Project(level.sprites[order[n]], cam, c, s);
        LayOutColumns(in, r, n);
    }
}

void DrawSprites(const RenderScratch& r, const TextureBank& bank, SpritePass pass,
                 Framebuffer& frame) {
    const int32_t side = pass == SpritePass::InFrontOfGlass ? 1 : 0;
    for (uint32_t n = 0; n < r.spriteCount; ++n) {
        const int32_t runCount = r.spriteRunCount[n][side];
        if (runCount == 0) continue;
        const ProjectedSprite& p = r.sprites[n];
        const SpriteColumns columns{r.spriteTextureColumn[n], r.spriteColumnStart[n], &r.textures,
                                    p.slot};
        DrawSpriteRuns(frame.pixels, p, bank.slots[p.slot], columns, r.spriteRuns[n][side],
                       runCount);
    }
}
