// The sprite pass: orders the level's sprites far to near, projects each into camera
// space and onto the screen and lays out its columns once per frame; each pass then
// draws, of every sprite, the column runs that lie behind no nearer wall and on its
// side of the glass.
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

// A sprite row over the screen columns from..to of one run. Where the texture row's
// opaque span holds no key, every texel is drawn as it comes; elsewhere transparent
// texels keep the pixel, and the select is branch-free, as the key comes and goes
// inside the span.
template <typename Shade>
inline void DrawSolidSpan(uint32_t* out, const uint32_t* texels, const uint8_t* textureColumn,
                          int32_t from, int32_t to, Shade shade) {
    for (int32_t col = from; col <= to; ++col) out[col] = shade(texels[textureColumn[col]]);
}

template <typename Shade>
inline void DrawKeyedSpan(uint32_t* out, const uint32_t* texels, const uint8_t* textureColumn,
                          int32_t from, int32_t to, Shade shade) {
    for (int32_t col = from; col <= to; ++col) {
        const uint32_t texel = texels[textureColumn[col]];
        out[col] = texel == TransparentKey ? out[col] : shade(texel);
    }
}

// The column runs one pass draws of a sprite, its texture columns and the opaque
// spans of its texture's rows.
struct SpriteSpans {
    const SpriteRun* runs;
    int32_t runCount;
    const uint8_t* textureColumn;
    const int16_t* columnStart;
    const uint8_t* opaqueFirst;
    const uint8_t* opaqueLast;
    const uint8_t* opaqueSolid;
};

// Row by row over the runs, reading texture rows and writing the picture in memory
// order; every pixel gets the texel it would get column by column, since a sprite
// never writes a pixel twice. Texture columns grow with the screen column (the sprite
// spans 128 texels at most), so the opaque span of a texture row is one range of
// screen columns, and the rest of the row is never visited.
template <typename Shade>
void DrawSpriteRows(uint32_t* pixels, const ProjectedSprite& p, const uint32_t* texture,
                    const SpriteSpans& s, Shade shade) {
    uint32_t pos = static_cast<uint32_t>(fx::Sub(p.firstRow, p.top)) * p.step;
    for (int32_t row = p.firstRow; row <= p.lastRow; ++row, pos += p.step) {
        const uint32_t v = (pos >> 16) & 127u;
        const int32_t first = s.opaqueFirst[v];
        const int32_t last = s.opaqueLast[v];
        if (first > last) continue;
        const int32_t lo = s.columnStart[first];
        const int32_t hi = s.columnStart[last + 1] - 1;
        uint32_t* out = pixels + row * kScreenWidth;
        const uint32_t* texels = texture + v * kTextureSize;
        const bool solid = s.opaqueSolid[v] != 0;
        for (int32_t r = 0; r < s.runCount; ++r) {
            const int32_t from = s.runs[r].first > lo ? s.runs[r].first : lo;
            const int32_t to = s.runs[r].last < hi ? s.runs[r].last : hi;
            if (solid) {
                DrawSolidSpan(out, texels, s.textureColumn, from, to, shade);
            } else {
                DrawKeyedSpan(out, texels, s.textureColumn, from, to, shade);
            }
        }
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

// Splits the sprite's columns that no nearer wall hides into the runs of the pass
// behind the glass (index 0) and the pass in front of it (index 1); then, over the
// columns from the first run to the last, the texture column of each screen column
// and the first screen column of each texture column (one past the last when there
// is none). Both passes read these, and nothing of them depends on the pass.
void LayOutColumns(const Engine& e, RenderScratch& r, uint32_t n) {
    const ProjectedSprite& p = r.sprites[n];
    int32_t* count = r.spriteRunCount[n];
    count[0] = 0;
    count[1] = 0;
    if (!p.drawn) return;
    const int32_t depth = p.depth;
    int32_t previous = -1; // the side of the previous column, -1 when it is hidden
    int32_t firstShown = -1;
    int32_t lastShown = -1;
    for (int32_t col = p.firstCol; col <= p.lastCol; ++col) {
        if (depth >= e.columnDepth.depth[col]) {
            previous = -1;
            continue;
        }
        const int32_t g = e.glassSpan.distance[col];
        const int32_t side = g != 0 && depth < g ? 1 : 0;
        SpriteRun* runs = r.spriteRuns[n][side];
        if (side == previous) {
            runs[count[side] - 1].last = static_cast<int16_t>(col);
        } else {
            runs[count[side]++] = SpriteRun{static_cast<int16_t>(col), static_cast<int16_t>(col)};
        }
        previous = side;
        if (firstShown < 0) firstShown = col;
        lastShown = col;
    }
    if (firstShown < 0) return;

    // Columns outside firstShown..lastShown are in no run; leaving them out clamps
    // the starts to that range, which cuts every run the same.
    uint8_t* textureColumn = r.spriteTextureColumn[n];
    int16_t* columnStart = r.spriteColumnStart[n];
    uint32_t pos = static_cast<uint32_t>(fx::Sub(firstShown, p.left)) * p.step;
    int32_t u = 0;
    for (int32_t col = firstShown; col <= lastShown; ++col, pos += p.step) {
        const int32_t tc = static_cast<int32_t>((pos >> 16) & 127u);
        textureColumn[col] = static_cast<uint8_t>(tc);
        for (; u <= tc; ++u) columnStart[u] = static_cast<int16_t>(col);
    }
    for (; u <= kTextureSize; ++u) columnStart[u] = static_cast<int16_t>(lastShown + 1);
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
        LayOutColumns(e, r, n);
    }
}

void DrawSprites(Engine& e, SpritePass pass) {
    const RenderScratch& r = e.render;
    const int32_t side = pass == SpritePass::InFrontOfGlass ? 1 : 0;
    for (uint32_t n = 0; n < r.spriteCount; ++n) {
        const int32_t runCount = r.spriteRunCount[n][side];
        if (runCount == 0) continue;
        const ProjectedSprite& p = r.sprites[n];
        const SpriteSpans spans{r.spriteRuns[n][side],
                                runCount,
                                r.spriteTextureColumn[n],
                                r.spriteColumnStart[n],
                                e.textures.opaqueFirst[p.slot],
                                e.textures.opaqueLast[p.slot],
                                e.textures.opaqueSolid[p.slot]};
        DrawSpritePixels(e.frame.pixels, p, e.textures.slots[p.slot], spans);
    }
}
