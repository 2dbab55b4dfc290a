// The sprite pass: orders the level's sprites far to near, projects each into
// camera space, clips it to the screen and draws its visible columns behind nearer
// walls, in the pass (before or after the glass) that its depth calls for.
#include "render/sprites.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/wall_caster.h"

namespace {

constexpr int32_t kNearestDepth = 8;        // sprites at or nearer than this are not projected
constexpr int32_t kFocalLength = 239;       // pixels; close to 160 / tan(half field of view)
constexpr uint32_t kUnitHeight = 239 * 64;  // focal length x tile height: 15296
constexpr int32_t kUnitScale = 0x10000;     // Fixed16 1.0, used when a sprite's scale is 0
constexpr uint32_t kTexelSpan = 128u << 16; // 128 texels in 16.16, spread over the size
constexpr int32_t kLastColumn = kScreenWidth - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;

} // namespace

void DrawSprites(Engine& e, int32_t pass) {
    Level& level = e.world.level;
    uint32_t count = level.spriteCount;
    if (count == 0) return;
    if (count > static_cast<uint32_t>(kMaxSprites)) count = kMaxSprites;
    const Camera& cam = e.world.camera;
    const int32_t inverse = fx::WrapAngle(fx::Sub(kAngles, cam.angle));
    const int32_t c = e.tables.CosineTable[inverse];
    const int32_t s = e.tables.SineTable[inverse];

    int32_t* order = e.spriteOrder;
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
    if (pass != 1 && pass != 2) return;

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

        const uint32_t* texture = e.textures.slots[sprite.texture & (kTextureSlots - 1)];
        const uint32_t step = kTexelSpan / static_cast<uint32_t>(spriteSize);
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const int32_t g = e.glassSpan.distance[col];
            if (pass == 1 && g != 0 && depth < g) continue;
            if (pass == 2 && (g == 0 || depth >= g)) continue;
            if (depth >= e.columnDepth.depth[col]) continue;
            const uint32_t u = (static_cast<uint32_t>(fx::Sub(col, left)) * step >> 16) & 127u;
            uint32_t pos = static_cast<uint32_t>(fx::Sub(firstRow, top)) * step;
            for (int32_t row = firstRow; row <= lastRow; ++row) {
                const uint32_t v = (pos >> 16) & 127u;
                const uint32_t texel = texture[v * kTextureSize + u];
                if (texel != TransparentKey) {
                    e.frame.pixels[row * kScreenWidth + col] = ShadeByDistance(texel, depth);
                }
                pos += step;
            }
        }
    }
}
