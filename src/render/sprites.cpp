// The sprite pass: orders the level's sprites far to near and projects each into
// camera space and onto the screen once per frame; each pass then draws the visible
// columns of every sprite behind nearer walls, in the pass (before or after the
// glass) that its depth calls for.
#include "render/sprites.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/wall_caster.h"

namespace {

constexpr int32_t kNearestDepth = 8;        // sprites at or nearer than this are not projected
constexpr int32_t kUnitScale = 0x10000;     // Fixed16 1.0, used when a sprite's scale is 0
constexpr uint32_t kTexelSpan = 128u << 16; // 128 texels in 16.16, spread over the size
constexpr int32_t kLastColumn = kScreenWidth - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;

// One screen row of a sprite over its visible column runs, within the screen columns
// lo..hi that show the row's opaque span. Transparent texels keep the pixel; the
// select is branch-free, as the key comes and goes inside the span.
template <typename Shade>
inline void DrawRow(uint32_t* out, const uint32_t* texels, const uint8_t* textureColumn,
                    const int32_t* runFirst, const int32_t* runLast, int32_t runs, int32_t lo,
                    int32_t hi, Shade shade) {
    for (int32_t r = 0; r < runs; ++r) {
        const int32_t from = runFirst[r] > lo ? runFirst[r] : lo;
        const int32_t to = runLast[r] < hi ? runLast[r] : hi;
        for (int32_t col = from; col <= to; ++col) {
            const uint32_t texel = texels[textureColumn[col]];
            out[col] = texel == TransparentKey ? out[col] : shade(texel);
        }
    }
}

// The column runs, texture columns and opaque spans of one sprite in one pass.
struct SpriteSpans {
    const uint8_t* textureColumn;
    const int32_t* runFirst;
    const int32_t* runLast;
    int32_t runs;
    const int32_t* colStart;
    const uint8_t* opaqueFirst;
    const uint8_t* opaqueLast;
};

template <typename Shade>
void DrawSpriteRows(uint32_t* pixels, const ProjectedSprite& p, const uint32_t* texture,
                    const SpriteSpans& s, Shade shade) {
    uint32_t pos = static_cast<uint32_t>(fx::Sub(p.firstRow, p.top)) * p.step;
    for (int32_t row = p.firstRow; row <= p.lastRow; ++row, pos += p.step) {
        const uint32_t v = (pos >> 16) & 127u;
        const int32_t first = s.opaqueFirst[v];
        const int32_t last = s.opaqueLast[v];
        if (first > last) continue;
        DrawRow(pixels + row * kScreenWidth, texture + v * kTextureSize, s.textureColumn,
                s.runFirst, s.runLast, s.runs, s.colStart[first], s.colStart[last + 1] - 1, shade);
    }
}

// ShadeByDistance at one depth keeps a texel, halves it or replaces it by a
// constant; which of the three shows in what it makes of white. The rows are drawn
// with that one rule.
void DrawSpritePixels(uint32_t* pixels, const ProjectedSprite& p, const uint32_t* texture,
                      const SpriteSpans& s) {
    const uint32_t white = ShadeByDistance(0xFFFFFFu, p.depth);
    if (white == 0xFFFFFFu) {
        DrawSpriteRows(pixels, p, texture, s, [](uint32_t t) { return t; });
    } else if (white == fx::HalvePixel(0xFFFFFFu)) {
        DrawSpriteRows(pixels, p, texture, s, [](uint32_t t) { return fx::HalvePixel(t); });
    } else {
        DrawSpriteRows(pixels, p, texture, s, [white](uint32_t) { return white; });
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
    p.step = kTexelSpan / static_cast<uint32_t>(spriteSize);
    p.slot = sprite.texture & (kTextureSlots - 1);
    p.drawn = p.firstCol <= p.lastCol && p.firstRow <= p.lastRow;
    return p;
}

} // namespace

void PrepareSprites(Engine& e) {
    Level& level = e.world.level;
    RenderScratch& r = e.render;
    uint32_t count = level.spriteCount;
    if (count > static_cast<uint32_t>(kMaxSprites)) count = kMaxSprites; // the table's capacity
    r.spriteCount = count;
    if (count == 0) return;
    const Camera& cam = e.world.camera;

    int32_t* order = r.spriteOrder;
    uint32_t* distance = r.spriteDistance;
    for (uint32_t i = 0; i < count; ++i) {
        SpriteRecord& sprite = level.sprites[i];
        const int32_t dx = fx::Sub(sprite.x, cam.x);
        const int32_t dy = fx::Sub(sprite.y, cam.y);
        sprite.distanceSq = fx::Add(fx::Mul(dx, dx), fx::Mul(dy, dy));
        order[i] = static_cast<int32_t>(i);
        distance[i] = static_cast<uint32_t>(sprite.distanceSq);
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
    const int32_t c = e.tables.CosineTable[inverse];
    const int32_t s = e.tables.SineTable[inverse];
    for (uint32_t n = 0; n < count; ++n) {
        r.sprites[n] = Project(level.sprites[order[n]], cam, c, s);
    }
}

void DrawSprites(Engine& e, SpritePass pass) {
    const RenderScratch& r = e.render;
    const bool frontPass = pass == SpritePass::InFrontOfGlass;
    uint8_t textureColumn[kScreenWidth];
    int32_t runFirst[kScreenWidth / 2 + 1];
    int32_t runLast[kScreenWidth / 2 + 1];
    // colStart[u]: the first screen column of the sprite whose texture column is u or
    // more (lastCol + 1 when there is none).
    int32_t colStart[kTextureSize + 1];

    for (uint32_t n = 0; n < r.spriteCount; ++n) {
        const ProjectedSprite& p = r.sprites[n];
        if (!p.drawn) continue;
        const int32_t depth = p.depth;

        // The runs of columns this pass draws. Drawing then goes row by row over the
        // runs, reading texture rows and writing the picture in memory order; every
        // pixel gets the texel it would get column by column, since a sprite never
        // writes a pixel twice.
        int32_t runs = 0;
        for (int32_t col = p.firstCol; col <= p.lastCol; ++col) {
            const int32_t g = e.glassSpan.distance[col];
            const bool inFrontOfGlass = g != 0 && depth < g;
            if (inFrontOfGlass != frontPass || depth >= e.columnDepth.depth[col]) continue;
            if (runs > 0 && runLast[runs - 1] == col - 1) {
                runLast[runs - 1] = col;
            } else {
                runFirst[runs] = col;
                runLast[runs] = col;
                ++runs;
            }
        }
        if (runs == 0) continue;

        // Texture columns grow with the screen column (the sprite spans 128 texels at
        // most), so the opaque span of a texture row is one range of screen columns.
        int32_t u = 0;
        for (int32_t col = p.firstCol; col <= p.lastCol; ++col) {
            const int32_t tc = static_cast<int32_t>(
                (static_cast<uint32_t>(fx::Sub(col, p.left)) * p.step >> 16) & 127u);
            textureColumn[col] = static_cast<uint8_t>(tc);
            for (; u <= tc; ++u) colStart[u] = col;
        }
        for (; u <= kTextureSize; ++u) colStart[u] = p.lastCol + 1;

        const SpriteSpans spans{textureColumn,
                                runFirst,
                                runLast,
                                runs,
                                colStart,
                                e.textures.opaqueFirst[p.slot],
                                e.textures.opaqueLast[p.slot]};
        DrawSpritePixels(e.frame.pixels, p, e.textures.slots[p.slot], spans);
    }
}
