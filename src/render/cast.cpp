// SPDX-License-Identifier: MIT
// The cast stage: one grid-stepping ray per screen column through the tile map,
// walked to the first solid cell, then measured into the column's slice and depth and
// the nearest glass face it crossed.
#include "render/cast.h"

#include <cstddef>
#include <cstring>

#include "render/derived_textures.h"
#include "render/projection.h"
#include "render/render_scratch.h"
#include "render/shading.h"

namespace {

// What a ray does on entering a cell.
enum TileClass : uint8_t { ClassOpen = 0, ClassGlass = 1, ClassSolid = 2 };

uint8_t ClassOf(uint32_t code) {
    if (code == TileGlass) return ClassGlass;
    return IsSolid(code) != 0 ? ClassSolid : ClassOpen;
}

// The padded maps are rebuilt only when the tiles differ from those they were made
// from (doors change them; most frames do not).
void RefreshTileMaps(const Level& level, TileMaps& r) {
    if (r.valid && std::memcmp(r.tiles, level.tiles, sizeof r.tiles) == 0) return;
    std::memcpy(r.tiles, level.tiles, sizeof r.tiles);
    std::memset(r.tileCode, 1, sizeof r.tileCode); // outside the map reads as a plain wall
    std::memset(r.tileClass, ClassSolid, sizeof r.tileClass);
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t col = 0; col < kMapSize; ++col) {
            const uint8_t code = level.tiles[row * kMapSize + col];
            const int32_t i = (row + 1) * kPaddedMapSize + col + 1;
            r.tileCode[i] = code;
            r.tileClass[i] = ClassOf(code);
        }
    }
    r.valid = true;
}

// Side distance from the camera to the first grid line the ray crosses on one axis.
inline int32_t StartSideDistance(int32_t dir, int32_t camera, int32_t cell, int32_t delta) {
    if (dir == 0) return kNeverCrossed;
    const int32_t cellStart = fx::Shl(cell, kWorldToTileShift);
    const int32_t offset =
        dir < 0 ? fx::Sub(camera, cellStart) : fx::Sub(fx::Add(cellStart, kTileUnits), camera);
    return fx::MulShift(offset, delta, kWorldToTileShift);
}

// The cell lookups of the ray walk: by index into the padded maps when the camera is
// on the map (the solid ring stops every ray), by TileAt when it is not.
struct PaddedCells {
    const uint8_t* tileClass;
    const uint8_t* tileCode;
    const uint8_t* cell; // into tileClass; a pointer, so a step is one addition
    ptrdiff_t stepX;
    ptrdiff_t stepY;
    void SetDirection(int32_t x, int32_t y) {
        stepX = x;
        stepY = y * kPaddedMapSize;
    }
    void StepX() { cell += stepX; }
    void StepY() { cell += stepY; }
    uint8_t Class() const { return *cell; }
    uint32_t Code() const { return tileCode[cell - tileClass]; }
};

struct CheckedCells {
    const Level* level;
    int32_t mapX;
    int32_t mapY;
    int32_t stepX;
    int32_t stepY;
    void SetDirection(int32_t x, int32_t y) {
        stepX = x;
        stepY = y;
    }
    void StepX() { mapX += stepX; }
    void StepY() { mapY += stepY; }
    uint8_t Class() const { return ClassOf(TileAt(*level, mapX, mapY)); }
    uint32_t Code() const { return TileAt(*level, mapX, mapY); }
};

// What the walk of one column found: the ray length to the face it stopped at, the
// side of that face (0: a vertical grid line, crossed stepping along x) and the code
// of the cell behind it.
struct ColumnHit {
    int32_t rayDist;
    uint32_t code;
    int32_t side;
};

// The nearest glass face of a column, as the walk found it; measured after the walk.
struct GlassHit {
    int32_t x;
    int32_t rayDist;
    int32_t side;
};

// Records the nearest glass face of column x. Out of line: most columns of most
// views show no glass.
[[gnu::noinline]] void RecordGlass(GlassSpan& g, int32_t x, int32_t rayDist, int32_t side,
                                   int32_t dirX, int32_t dirY, int32_t columnCosine,
                                   const Camera& camera) {
    const Slice s = MeasureSlice(rayDist, side, dirX, dirY, columnCosine, camera);
    g.distance[x] = s.depth;
    g.top[x] = s.top;
    g.bottom[x] = s.bottom;
    g.height[x] = s.height;
    g.texColumn[x] = s.texColumn;
    g.side[x] = side;
}

// One ray from the camera's cell to the first solid cell: the hit, and the nearest
// glass face on the way noted in *glass (glassCount counts it).
template <typename Cells>
[[gnu::always_inline]] inline ColumnHit
WalkColumn(Cells at, int32_t x, int32_t sideDistX, int32_t sideDistY, int32_t deltaX,
           int32_t deltaY, GlassHit* glass, int32_t& glassCount) {
    bool glassFound = false;
    int32_t side;
    for (;;) {
        uint8_t c;
        if (sideDistX < sideDistY) {
            sideDistX = fx::Add(sideDistX, deltaX);
            at.StepX();
            c = at.Class();
            if (c == ClassOpen) continue;
            side = 0;
        } else {
            sideDistY = fx::Add(sideDistY, deltaY);
            at.StepY();
            c = at.Class();
            if (c == ClassOpen) continue;
            side = 1;
        }
        if (c == ClassSolid) break;
        // Only the nearest pane of a column is shown; panes behind it are not.
        if (!glassFound) {
            glassFound = true;
            glass[glassCount].x = x;
            glass[glassCount].rayDist =
                side == 0 ? fx::Sub(sideDistX, deltaX) : fx::Sub(sideDistY, deltaY);
            glass[glassCount].side = side;
            ++glassCount;
        }
    }
    return ColumnHit{side == 0 ? fx::Sub(sideDistX, deltaX) : fx::Sub(sideDistY, deltaY), at.Code(),
                     side};
}

// The first pass: walks every column's ray to the first solid cell and records what
// it hit, and the nearest glass face on the way. It holds only the walk, so the ray
// stays in registers; the measuring, with its divisions, is a second pass without
// the walk's hard-to-guess branches, and a glass face is only noted here for it.
// Returns the number of glass faces noted.
template <typename Cells>
int32_t WalkColumns(const CastInput& in, const Cells& start, int32_t startMapX, int32_t startMapY,
                    ColumnHit* hits, GlassHit* glass) {
    const Camera camera = in.camera;
    const AngleTables& tables = in.tables;
    int32_t glassCount = 0;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t a = fx::WrapAngle(fx::Add(tables.columnAngleTable[x], camera.angle));
        const int32_t dirX = tables.cosineTable[a];
        const int32_t dirY = tables.sineTable[a];
        const int32_t deltaX = tables.rayIncrementX[a];
        const int32_t deltaY = tables.rayIncrementY[a];
        Cells at = start;
        at.SetDirection(dirX < 0 ? -1 : 1, dirY < 0 ? -1 : 1);
        hits[x] = WalkColumn(at, x, StartSideDistance(dirX, camera.x, startMapX, deltaX),
                             StartSideDistance(dirY, camera.y, startMapY, deltaY), deltaX, deltaY,
                             glass, glassCount);
    }
    return glassCount;
}

// The glass faces the walk noted, measured into the frame's glass record; the columns
// without one are marked empty.
void MeasureGlass(const CastInput& in, const GlassHit* glass, int32_t count, GlassSpan& g) {
    const Camera camera = in.camera;
    const AngleTables& tables = in.tables;
    std::memset(g.distance, 0, sizeof g.distance);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = glass[i].x;
        const int32_t a = fx::WrapAngle(fx::Add(tables.columnAngleTable[x], camera.angle));
        RecordGlass(g, x, glass[i].rayDist, glass[i].side, tables.cosineTable[a],
                    tables.sineTable[a], tables.columnCosineTable[x], camera);
    }
}

// Where each tile code's texture starts in DerivedTextures::columns, in its copy as it is;
// the halved copy is kHalvedCopy further on.
struct TextureStarts {
    int32_t at[256];
};
constexpr TextureStarts MakeTextureStarts() {
    TextureStarts t{};
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t texture = code == TilePortal ? kPortalColumns : code & 15;
        t.at[code] = texture * kTexelsPerColumnTexture;
    }
    return t;
}
constexpr TextureStarts kTextureStarts = MakeTextureStarts();
constexpr int32_t kHalvedCopy = ColumnsHalved * kColumnTextures * kTexelsPerColumnTexture;

// The second pass: each column's depth and slice from what its walk hit.
void MeasureColumns(const CastInput& in, const ColumnHit* hits, const CastOutput& out) {
    const Camera camera = in.camera;
    const AngleTables& tables = in.tables;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t a = fx::WrapAngle(fx::Add(tables.columnAngleTable[x], camera.angle));
        const ColumnHit hit = hits[x];
        const Slice s = MeasureSlice(hit.rayDist, hit.side, tables.cosineTable[a],
                                     tables.sineTable[a], tables.columnCosineTable[x], camera);
        out.depth.depth[x] = s.depth;

        ColumnSlice& slice = out.slices[x];
        slice.top = s.top;
        slice.bottom = s.bottom;
        slice.height = s.height;
        // A slice below the screen height reads its rows from the row table and needs
        // no position or step: the division is spent only on the tall slices.
        if (s.height < kTabledHeights) {
            slice.step = 0;
            slice.pos = 0;
        } else {
            slice.step = kTextureSpan / static_cast<uint32_t>(s.height);
            slice.pos = static_cast<uint32_t>(
                fx::Mul(s.top - kHorizonRow + s.half, static_cast<int32_t>(slice.step)));
        }
        // Side 1 halves the texel before the distance rule, which halves it again from
        // kHalveDepth on: the halved copy serves one halving, halved once more two.
        const int32_t halvings = Halvings(hit.side, s.depth);
        slice.texels = kTextureStarts.at[hit.code & 255] + (halvings == 0 ? 0 : kHalvedCopy) +
                       s.texColumn * kTextureColumnPitch;
        slice.fill = kFarShade;
        slice.shade = s.depth >= kFillDepth ? SliceShade::Fill
                      : halvings < 2        ? SliceShade::Keep
                                            : SliceShade::Halve;
    }
}

} // namespace

int32_t CastColumns(const CastInput& in, TileMaps& maps, const CastOutput& out) {
    const Camera camera = in.camera;
    const int32_t startMapX = fx::Sar(camera.x, kWorldToTileShift);
    const int32_t startMapY = fx::Sar(camera.y, kWorldToTileShift);
    const bool onMap = static_cast<uint32_t>(startMapX) < static_cast<uint32_t>(kMapSize) &&
                       static_cast<uint32_t>(startMapY) < static_cast<uint32_t>(kMapSize);
    ColumnHit hits[kScreenWidth];
    GlassHit glass[kScreenWidth];
    int32_t glassCount;
    if (onMap) {
        RefreshTileMaps(in.level, maps);
        const PaddedCells cells{maps.tileClass, maps.tileCode,
                                maps.tileClass + (startMapY + 1) * kPaddedMapSize + startMapX + 1,
                                0, 0};
        glassCount = WalkColumns(in, cells, startMapX, startMapY, hits, glass);
    } else {
        const CheckedCells cells{&in.level, startMapX, startMapY, 0, 0};
        glassCount = WalkColumns(in, cells, startMapX, startMapY, hits, glass);
    }
    MeasureColumns(in, hits, out);
    MeasureGlass(in, glass, glassCount, out.glass);
    return glassCount;
}
