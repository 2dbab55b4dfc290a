// SPDX-License-Identifier: MIT
// The reference wall caster: ceiling and floor, one grid-stepping ray per screen column
// with a textured, shaded wall slice, the per-column wall depth and nearest-glass
// record, then the reference sprite and glass passes. This is the renderer as first
// written, kept as the plain statement of the algorithm that the program's renderer is
// held to bit for bit.
#include "reference/reference_renderer.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/render.h"
#include "render/shading.h"

namespace reference {

namespace {

// Ray distances are in 1/256 world units. One tile is 64 * 256 of them, so the ray
// length per tile is (64 * 256) / |dir| with dir in Fixed16: 2^30 / |dir|.
constexpr uint32_t kTileRayLength = 0x40000000u;
// Stands in for an infinite increment or side distance along an axis the ray never
// crosses.
constexpr int32_t kNeverCrossed = 0x3FFFFFFF;
// Focal length x tile height x ray-distance units: the slice height is this / perp.
constexpr uint32_t kWallScale = 239 * 64 * 256;
// 128 texels over the slice height, in 16.16.
constexpr uint32_t kTextureSpan = static_cast<uint32_t>(kTextureSize) << 16;
constexpr int32_t kTileShift = 6; // world units to tiles
constexpr int32_t kTexMask = kTextureSize - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;
// Rounding of a perpendicular distance to whole world units.
constexpr uint32_t kHalfWorldUnit = 128;

struct Ray {
    int32_t dirX;
    int32_t dirY;
    int32_t deltaX;
    int32_t deltaY;
    int32_t sideDistX;
    int32_t sideDistY;
};

// One crossing of a tile face as the screen sees it.
struct Slice {
    int32_t depth;  // whole world units, >= 1
    int32_t height; // unclamped, >= 1
    int32_t half;
    int32_t top;
    int32_t bottom;
    int32_t texColumn;
};

int32_t Increment(int32_t dir) {
    if (dir == 0) return kNeverCrossed;
    const uint32_t magnitude =
        dir < 0 ? 0u - static_cast<uint32_t>(dir) : static_cast<uint32_t>(dir);
    return static_cast<int32_t>(kTileRayLength / magnitude);
}

// Side distance from the camera to the first grid line the ray crosses on one axis.
int32_t StartSideDistance(int32_t dir, int32_t camera, int32_t cell, int32_t delta) {
    if (dir == 0) return kNeverCrossed;
    const int32_t cellStart = fx::Shl(cell, kTileShift);
    const int32_t offset =
        dir < 0 ? fx::Sub(camera, cellStart) : fx::Sub(fx::Add(cellStart, kTileUnits), camera);
    return fx::MulShift(offset, delta, kTileShift);
}

Slice MeasureSlice(const Ray& ray, int32_t side, int32_t columnCosine, const Camera& camera) {
    Slice s;
    const int32_t rayDist =
        side == 0 ? fx::Sub(ray.sideDistX, ray.deltaX) : fx::Sub(ray.sideDistY, ray.deltaY);
    int32_t perp = fx::MulFixed16(rayDist, columnCosine);
    if (perp <= 1) perp = 1;
    const uint32_t rounded = (static_cast<uint32_t>(perp) + kHalfWorldUnit) >> 8;
    s.depth = rounded == 0 ? 1 : static_cast<int32_t>(rounded);
    const uint32_t height = kWallScale / static_cast<uint32_t>(perp);
    s.height = height < 1 ? 1 : static_cast<int32_t>(height);
    s.half = s.height >> 1;
    s.top = kHorizonRow - s.half;
    if (s.top < 0) s.top = 0;
    s.bottom = kHorizonRow + s.half;
    if (s.bottom > kLastRow) s.bottom = kLastRow;

    // Hit coordinate along the face in Fixed16 world units; two texels per world unit.
    const int32_t w = side == 0
                          ? fx::Add(fx::MulShift(rayDist, ray.dirY, 8), fx::Shl(camera.y, 16))
                          : fx::Add(fx::MulShift(rayDist, ray.dirX, 8), fx::Shl(camera.x, 16));
    int32_t u = static_cast<int32_t>(fx::Shr(static_cast<uint32_t>(w), 15)) & kTexMask;
    // Mirrored so that every face, seen from the front, starts at texture column 127
    // on its left.
    if ((side == 0 && ray.dirX > 0) || (side == 1 && ray.dirY < 0)) u = kTexMask - u;
    s.texColumn = u;
    return s;
}

void DrawSlice(uint32_t* pixels, int32_t column, const Slice& s, const uint32_t* texture,
               int32_t side) {
    const uint32_t step = kTextureSpan / static_cast<uint32_t>(s.height);
    uint32_t pos =
        static_cast<uint32_t>(fx::Mul(s.top - kHorizonRow + s.half, static_cast<int32_t>(step)));
    for (int32_t y = s.top; y <= s.bottom; ++y) {
        const uint32_t v = (pos >> 16) & kTexMask;
        uint32_t texel = texture[v * kTextureSize + s.texColumn];
        if (side == 1) texel = fx::HalvePixel(texel);
        pixels[y * kScreenWidth + column] = ShadeByDistance(texel, s.depth);
        pos += step;
    }
}

} // namespace

void RenderView(Engine& e) {
    const Camera camera = e.world.camera;
    const Level& level = e.world.level;
    const AngleTables& tables = e.tables;
    uint32_t* const pixels = e.frame.pixels;

    constexpr int32_t kHalfPixels = kHorizonRow * kScreenWidth;
    for (int32_t i = 0; i < kHalfPixels; ++i) pixels[i] = level.ceilingColour;
    for (int32_t i = kHalfPixels; i < kScreenPixels; ++i) pixels[i] = level.floorColour;

    const int32_t startMapX = fx::Sar(camera.x, kTileShift);
    const int32_t startMapY = fx::Sar(camera.y, kTileShift);

    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t a = fx::WrapAngle(fx::Add(tables.columnAngleTable[x], camera.angle));
        Ray ray;
        ray.dirX = tables.cosineTable[a];
        ray.dirY = tables.sineTable[a];
        ray.deltaX = Increment(ray.dirX);
        ray.deltaY = Increment(ray.dirY);
        ray.sideDistX = StartSideDistance(ray.dirX, camera.x, startMapX, ray.deltaX);
        ray.sideDistY = StartSideDistance(ray.dirY, camera.y, startMapY, ray.deltaY);
        const int32_t stepX = ray.dirX < 0 ? -1 : 1;
        const int32_t stepY = ray.dirY < 0 ? -1 : 1;
        const int32_t columnCosine = tables.columnCosineTable[x];

        int32_t mapX = startMapX;
        int32_t mapY = startMapY;
        int32_t side = 0;
        uint32_t code = 0;
        bool glassFound = false;
        Slice glass{};
        int32_t glassSide = 0;
        for (;;) {
            if (ray.sideDistX < ray.sideDistY) {
                ray.sideDistX = fx::Add(ray.sideDistX, ray.deltaX);
                mapX += stepX;
                side = 0;
            } else {
                ray.sideDistY = fx::Add(ray.sideDistY, ray.deltaY);
                mapY += stepY;
                side = 1;
            }
            code = TileAt(level, mapX, mapY);
            if (code == TileGlass) {
                // Only the nearest pane of a column is shown; panes behind it are not.
                if (!glassFound) {
                    glassFound = true;
                    glass = MeasureSlice(ray, side, columnCosine, camera);
                    glassSide = side;
                }
                continue;
            }
            if (IsSolid(code)) break;
        }

        const Slice wall = MeasureSlice(ray, side, columnCosine, camera);
        e.columnDepth.depth[x] = wall.depth;
        const uint32_t* texture =
            code == TilePortal ? e.textures.portalTexture : e.textures.slots[code & 15];
        DrawSlice(pixels, x, wall, texture, side);

        GlassSpan& g = e.glassSpan;
        if (glassFound) {
            g.distance[x] = glass.depth;
            g.top[x] = glass.top;
            g.bottom[x] = glass.bottom;
            g.height[x] = glass.height;
            g.texColumn[x] = glass.texColumn;
            g.side[x] = glassSide;
        } else {
            g.distance[x] = 0;
        }
    }

    // Sprites behind glass are drawn first so the panes blend over them; sprites in
    // front of glass come last and cover it.
    DrawSprites(e, 1);
    DrawGlass(e);
    DrawSprites(e, 2);
}

} // namespace reference
