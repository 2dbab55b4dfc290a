// The 3D view: one grid-stepping ray per screen column, measured into a slice and
// the per-column wall depth and nearest-glass record; then ceiling, floor and the
// textured, shaded slices drawn into the frame; then the
// sprite and glass passes in the order that layers them correctly.
#include "render/wall_caster.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/glass.h"
#include "render/sprites.h"
#include "render/wide_stores.h"

// Gathered runs read their texels with vector gathers where the compiler can build an AVX2
// version beside the portable one and the processor says at start whether it has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TARUK_NO_CLONES)
#include <immintrin.h>
#define TARUK_GATHERS 1
#else
#define TARUK_GATHERS 0
#endif

namespace {

// 128 texels over the slice height, in 16.16.
constexpr uint32_t kTextureSpan = static_cast<uint32_t>(kTextureSize) << 16;
constexpr int32_t kTileShift = 6; // world units to tiles
constexpr int32_t kTexMask = kTextureSize - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;
constexpr int32_t kPitch = kScreenWidth; // pixels from one row of the frame to the next
// Rounding of a perpendicular distance to whole world units.
constexpr uint32_t kHalfWorldUnit = 128;
constexpr uint32_t kFarShade = 0x111111u; // ShadeByDistance from depth 700 on

// What a ray does on entering a cell.
enum TileClass : uint8_t { ClassOpen = 0, ClassGlass = 1, ClassSolid = 2 };

uint8_t ClassOf(uint32_t code) {
    if (code == TileGlass) return ClassGlass;
    return IsSolid(code) != 0 ? ClassSolid : ClassOpen;
}

// The padded maps are rebuilt only when the tiles differ from those they were made
// from (doors change them; most frames do not).
void RefreshTileMaps(const Level& level, RenderScratch& r) {
    if (r.mapValid && std::memcmp(r.mapTiles, level.tiles, sizeof r.mapTiles) == 0) return;
    std::memcpy(r.mapTiles, level.tiles, sizeof r.mapTiles);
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
    r.mapValid = true;
}

// Side distance from the camera to the first grid line the ray crosses on one axis.
inline int32_t StartSideDistance(int32_t dir, int32_t camera, int32_t cell, int32_t delta) {
    if (dir == 0) return kNeverCrossed;
    const int32_t cellStart = fx::Shl(cell, kTileShift);
    const int32_t offset =
        dir < 0 ? fx::Sub(camera, cellStart) : fx::Sub(fx::Add(cellStart, kTileUnits), camera);
    return fx::MulShift(offset, delta, kTileShift);
}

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

// Fills n pixels from p. Where wchar_t is a 32-bit unit, the C library's wmemset
// does it: it picks the widest stores the processor has when the program starts,
// which the compiler may not use in a build for every processor of the family, and
// the stores, not their count of pixels, are what a fill costs. Elsewhere 64 pixels
// at a time, so the compiler writes them as wide stores with little bookkeeping.
inline void FillPixels(uint32_t* p, int32_t n, uint32_t value) {
    if (n <= 0) return;
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value),
                     static_cast<size_t>(n));
        return;
    }
    constexpr int32_t kBlock = 64;
    int32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (int32_t k = 0; k < kBlock; ++k) p[i + k] = value;
    }
    for (; i < n; ++i) p[i] = value;
}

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

// The first pass: walks every column's ray to the first solid cell and records what
// it hit, and the nearest glass face on the way. It holds only the walk, so the ray
// stays in registers; the measuring, with its divisions, is a second pass without
// the walk's hard-to-guess branches, and a glass face is only noted here for it.
// Returns the number of glass faces noted.
template <typename Cells>
int32_t WalkColumns(Engine& e, const Cells& start, int32_t startMapX, int32_t startMapY,
                    ColumnHit* hits, GlassHit* glass) {
    const Camera camera = e.world.camera;
    const AngleTables& tables = e.tables;
    int32_t glassCount = 0;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t a = fx::WrapAngle(fx::Add(tables.ColumnAngleTable[x], camera.angle));
        const int32_t dirX = tables.CosineTable[a];
        const int32_t dirY = tables.SineTable[a];
        const int32_t deltaX = tables.RayIncrementX[a];
        const int32_t deltaY = tables.RayIncrementY[a];
        int32_t sideDistX = StartSideDistance(dirX, camera.x, startMapX, deltaX);
        int32_t sideDistY = StartSideDistance(dirY, camera.y, startMapY, deltaY);
        Cells at = start;
        at.SetDirection(dirX < 0 ? -1 : 1, dirY < 0 ? -1 : 1);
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
        hits[x].rayDist = side == 0 ? fx::Sub(sideDistX, deltaX) : fx::Sub(sideDistY, deltaY);
        hits[x].side = side;
        hits[x].code = at.Code();
    }
    return glassCount;
}

// The glass faces the walk noted, measured into the frame's glass record; the columns
// without one are marked empty.
void MeasureGlass(Engine& e, const GlassHit* glass, int32_t count) {
    const Camera camera = e.world.camera;
    const AngleTables& tables = e.tables;
    GlassSpan& g = e.glassSpan;
    std::memset(g.distance, 0, sizeof g.distance);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = glass[i].x;
        const int32_t a = fx::WrapAngle(fx::Add(tables.ColumnAngleTable[x], camera.angle));
        RecordGlass(g, x, glass[i].rayDist, glass[i].side, tables.CosineTable[a],
                    tables.SineTable[a], tables.ColumnCosineTable[x], camera);
    }
    e.render.glassColumns = count;
}

// Where each tile code's texture starts in TextureBank::columns, in its copy as it is;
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
void MeasureColumns(Engine& e, const ColumnHit* hits) {
    const Camera camera = e.world.camera;
    const AngleTables& tables = e.tables;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t a = fx::WrapAngle(fx::Add(tables.ColumnAngleTable[x], camera.angle));
        const ColumnHit hit = hits[x];
        const Slice s = MeasureSlice(hit.rayDist, hit.side, tables.CosineTable[a],
                                     tables.SineTable[a], tables.ColumnCosineTable[x], camera);
        e.columnDepth.depth[x] = s.depth;

        ColumnSlice& out = e.render.slices[x];
        out.top = s.top;
        out.bottom = s.bottom;
        out.height = s.height;
        // A slice below the screen height reads its rows from the row table and needs
        // no position or step: the division is spent only on the tall slices.
        if (s.height < kTabledHeights) {
            out.step = 0;
            out.pos = 0;
        } else {
            out.step = kTextureSpan / static_cast<uint32_t>(s.height);
            out.pos = static_cast<uint32_t>(
                fx::Mul(s.top - kHorizonRow + s.half, static_cast<int32_t>(out.step)));
        }
        // Side 1 halves the texel before the distance rule, which halves it again from
        // depth 350 on: the halved copy serves one halving, halved once more two.
        const int32_t halvings = hit.side + (s.depth < 350 ? 0 : 1);
        out.texels = kTextureStarts.at[hit.code & 255] + (halvings == 0 ? 0 : kHalvedCopy) +
                     s.texColumn * kTextureColumnPitch;
        out.fill = kFarShade;
        out.shade = s.depth >= 700 ? SliceShade::Fill
                    : halvings < 2 ? SliceShade::Keep
                                   : SliceShade::Halve;
    }
}

// The texel of every row of every unclipped slice height (see SliceRowTable): row r
// of height h reads r * step >> 16, which is what stepping the position from 0 by
// step r times gives, and never passes texel 128.
void BuildSliceRowTable(SliceRowTable& table) {
    int32_t at = 0;
    for (int32_t h = 1; h < kTabledHeights; ++h) {
        const uint32_t step = kTextureSpan / static_cast<uint32_t>(h);
        table.first[h] = at;
        for (int32_t r = 0; r < TabledRows(h); ++r) {
            table.texel[at++] = static_cast<uint8_t>(static_cast<uint32_t>(r) * step >> 16);
        }
    }
    table.built = true;
}

// The row loops of a slice, down one column of the frame. The texture position never passes row 128
// (a slice spans at most 128 texels), which the column's extra texel covers.

// Eight rows per round: the loop's own bookkeeping is then a small part of each pixel.
template <typename Texel>
inline void DrawRows(uint32_t* o, int32_t n, const uint32_t* t, uint32_t pos, uint32_t step,
                     Texel texel) {
    for (; n >= 8; n -= 8, o += 8 * kPitch) {
        for (int32_t k = 0; k < 8; ++k) {
            o[k * kPitch] = texel(t[pos >> 16]);
            pos += step;
        }
    }
    for (; n > 0; --n, o += kPitch) {
        *o = texel(t[pos >> 16]);
        pos += step;
    }
}

// The same rows with their texels read from a height's row table.
template <typename Texel>
inline void DrawTabledRows(uint32_t* o, int32_t n, const uint32_t* t, const uint8_t* rows,
                           Texel texel) {
    // Sixteen rows per round, then eight if that many are left: the loop's own
    // bookkeeping is then a small part of each pixel.
    for (; n >= 16; n -= 16, o += 16 * kPitch, rows += 16) {
        for (int32_t k = 0; k < 16; ++k) o[k * kPitch] = texel(t[rows[k]]);
    }
    if (n >= 8) {
        for (int32_t k = 0; k < 8; ++k) o[k * kPitch] = texel(t[rows[k]]);
        n -= 8;
        o += 8 * kPitch;
        rows += 8;
    }
    // The last 0-7 rows with one jump: each row's texel comes from the table, so the
    // rows need not be drawn in order.
    switch (n) {
    case 7: o[6 * kPitch] = texel(t[rows[6]]); [[fallthrough]];
    case 6: o[5 * kPitch] = texel(t[rows[5]]); [[fallthrough]];
    case 5: o[4 * kPitch] = texel(t[rows[4]]); [[fallthrough]];
    case 4: o[3 * kPitch] = texel(t[rows[3]]); [[fallthrough]];
    case 3: o[2 * kPitch] = texel(t[rows[2]]); [[fallthrough]];
    case 2: o[1 * kPitch] = texel(t[rows[1]]); [[fallthrough]];
    case 1: o[0] = texel(t[rows[0]]); [[fallthrough]];
    default: break;
    }
}

// The rows of a magnified slice (step below half a texel, so every texel covers two
// rows or more), one texel run at a time. With q = 2^16 / step, q * step <= 2^16 <
// (q + 1) * step, so a texel whose first row is at position pos (pos - step lies in
// the texel before) covers rows pos + k * step for k < q, and one more exactly when
// pos + q * step is still below the texel's end: the runs are q or q + 1 rows and
// every row gets the texel stepping would give it. The first texel may be entered
// part way and the last may be cut off by the slice's end, so those go row by row.
//
// A run's q rows are written with Q fixed at compile time for the common counts (the
// stores unrolled, no jump per run); Q = 0 stands for any q, written in a loop.
struct RowCursor {
    uint32_t* o;
    int32_t n;
    uint32_t pos;
};

template <uint32_t Q, typename Texel>
inline void DrawTexelRuns(RowCursor& c, const uint32_t* t, uint32_t step, uint32_t q, Texel texel) {
    if (Q != 0) q = Q;
    const uint32_t runStep = q * step;
    const int32_t runRows = static_cast<int32_t>(q);
    uint32_t* o = c.o;
    int32_t n = c.n;
    uint32_t pos = c.pos;
    // Whether a run has its extra row changes from run to run without a pattern the
    // processor could guess, so it is not a branch: the q + 1 rows are written every
    // time (n > q leaves room for them), and when the run is only q rows long its last
    // write is the next run's first row, which the next run, or the row-by-row tail,
    // writes again with its own texel.
    while (n > runRows) {
        const uint32_t v = pos >> 16;
        const uint32_t value = texel(t[v]);
        if (Q != 0) {
            for (uint32_t k = 0; k <= Q; ++k) o[k * kPitch] = value;
        } else {
            for (uint32_t k = 0; k <= q; ++k) o[k * kPitch] = value;
        }
        pos += runStep;
        const uint32_t extra = pos < (v + 1) << 16 ? 1u : 0u;
        pos += step & (0u - extra);
        const int32_t rows = runRows + static_cast<int32_t>(extra);
        o += rows * kPitch;
        n -= rows;
    }
    c = RowCursor{o, n, pos};
}

template <typename Texel>
inline void DrawMagnifiedRows(uint32_t* o, int32_t n, const uint32_t* t, uint32_t pos,
                              uint32_t step, Texel texel) {
    const uint32_t firstTexel = pos >> 16;
    for (; n > 0 && (pos >> 16) == firstTexel; --n, o += kPitch, pos += step)
        *o = texel(t[pos >> 16]);
    RowCursor c{o, n, pos};
    const uint32_t q = 0x10000u / step;
    switch (q) {
    case 2: DrawTexelRuns<2>(c, t, step, q, texel); break;
    case 3: DrawTexelRuns<3>(c, t, step, q, texel); break;
    case 4: DrawTexelRuns<4>(c, t, step, q, texel); break;
    case 5: DrawTexelRuns<5>(c, t, step, q, texel); break;
    case 6: DrawTexelRuns<6>(c, t, step, q, texel); break;
    case 7: DrawTexelRuns<7>(c, t, step, q, texel); break;
    case 8: DrawTexelRuns<8>(c, t, step, q, texel); break;
    default: DrawTexelRuns<0>(c, t, step, q, texel); break;
    }
    for (; c.n > 0; --c.n, c.o += kPitch, c.pos += step) *c.o = texel(t[c.pos >> 16]);
}

// A slice's rows by whichever walk suits its height: the row table below the screen
// height, texel runs when magnified at least twofold, position steps otherwise.
constexpr uint32_t kRunStepLimit = 0x8000u; // half a texel per row
template <typename Texel>
inline void DrawSliceRows(uint32_t* o, const ColumnSlice& s, const uint32_t* t,
                          const SliceRowTable& table, Texel texel) {
    const int32_t n = s.bottom - s.top + 1;
    if (s.height < kTabledHeights) {
        DrawTabledRows(o, n, t, table.texel + table.first[s.height], texel);
    } else if (s.step <= kRunStepLimit) {
        DrawMagnifiedRows(o, n, t, s.pos, s.step, texel);
    } else {
        DrawRows(o, n, t, s.pos, s.step, texel);
    }
}

inline void DrawFilled(uint32_t* o, int32_t n, uint32_t value) {
    for (; n >= 4; n -= 4, o += 4 * kPitch) {
        o[0] = value;
        o[kPitch] = value;
        o[2 * kPitch] = value;
        o[3 * kPitch] = value;
    }
    for (; n > 0; --n, o += kPitch) *o = value;
}

void CastColumns(Engine& e) {
    const Camera camera = e.world.camera;
    const int32_t startMapX = fx::Sar(camera.x, kTileShift);
    const int32_t startMapY = fx::Sar(camera.y, kTileShift);
    const bool onMap = static_cast<uint32_t>(startMapX) < static_cast<uint32_t>(kMapSize) &&
                       static_cast<uint32_t>(startMapY) < static_cast<uint32_t>(kMapSize);
    ColumnHit hits[kScreenWidth];
    GlassHit glass[kScreenWidth];
    int32_t glassCount;
    if (onMap) {
        RefreshTileMaps(e.world.level, e.render);
        const PaddedCells cells{
            e.render.tileClass, e.render.tileCode,
            e.render.tileClass + (startMapY + 1) * kPaddedMapSize + startMapX + 1, 0, 0};
        glassCount = WalkColumns(e, cells, startMapX, startMapY, hits, glass);
    } else {
        const CheckedCells cells{&e.world.level, startMapX, startMapY, 0, 0};
        glassCount = WalkColumns(e, cells, startMapX, startMapY, hits, glass);
    }
    MeasureColumns(e, hits);
    MeasureGlass(e, glass, glassCount);
}

// A tall slice (clipped to the screen, magnified) walks its rows by top, bottom,
// position and step alone; adjacent columns that agree on these and on the shade show,
// on every screen row, texel row v of their own texture columns, with v the same for
// all of them. A wall seen face on gives hundreds of such columns. They are drawn row
// by row: a row whose v equals the row above's is that row again and is copied, so a
// texel row is read once however many screen rows it covers, and the rows are written
// in memory order with wide copies.
constexpr int32_t kRowGroupColumns = 8; // fewer columns gain nothing over column walks

inline bool SameRowWalk(const ColumnSlice& a, const ColumnSlice& b) {
    return b.height >= kTabledHeights && a.top == b.top && a.bottom == b.bottom && a.pos == b.pos &&
           a.step == b.step && a.shade == b.shade;
}

template <typename Texel>
void DrawRowGroupRows(uint32_t* picture, const ColumnSlice* slices, int32_t first, int32_t end,
                      const uint32_t* columns, Texel texel) {
    const ColumnSlice& s = slices[first];
    const size_t bytes = static_cast<size_t>(end - first) * sizeof(uint32_t);
    uint32_t* row = picture + s.top * kPitch;
    uint32_t pos = s.pos;
    uint32_t rowTexel = pos >> 16;
    for (int32_t x = first; x < end; ++x) row[x] = texel(columns[slices[x].texels + rowTexel]);
    for (int32_t y = s.top + 1; y <= s.bottom; ++y) {
        row += kPitch;
        pos += s.step;
        if (pos >> 16 == rowTexel) {
            std::memcpy(row + first, row - kPitch + first, bytes);
            continue;
        }
        rowTexel = pos >> 16;
        for (int32_t x = first; x < end; ++x) row[x] = texel(columns[slices[x].texels + rowTexel]);
    }
}

void DrawRowGroup(uint32_t* picture, const ColumnSlice* slices, int32_t first, int32_t end,
                  const uint32_t* columns) {
    if (slices[first].shade == SliceShade::Halve) {
        DrawRowGroupRows(picture, slices, first, end, columns,
                         [](uint32_t texel) { return fx::HalvePixel(texel); });
    } else {
        DrawRowGroupRows(picture, slices, first, end, columns,
                         [](uint32_t texel) { return texel; });
    }
}

// The row groups of a frame, left to right: columns first[i] to end[i] - 1.
struct RowGroups {
    int32_t count = 0;
    int32_t first[kScreenWidth / kRowGroupColumns];
    int32_t end[kScreenWidth / kRowGroupColumns];
};

// Two neighbouring columns drawn together: each screen row's two pixels are one
// 8-byte store. The column walks are bound by their stores (one per pixel costs more
// than the loads and arithmetic around it), so pairs halve their main cost. o need not
// be 8-byte aligned: a store that straddles a cache line costs more than one that does
// not, but still less than the two stores it replaces, and holding pairs to aligned
// columns leaves a run of alike slices that starts on an odd column mostly to single
// column walks. The left column's pixel is the lower word.
inline void StorePair(uint32_t* o, uint32_t left, uint32_t right) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t v = left | static_cast<uint64_t>(right) << 32;
        std::memcpy(o, &v, sizeof v);
    } else {
        o[0] = left;
        o[1] = right;
    }
}

// Two short slices of one height have the same rows (their top and bottom follow from
// the height) and read them from the same row table.
inline bool SameTabledWalk(const ColumnSlice& a, const ColumnSlice& b) {
    return a.height < kTabledHeights && a.height == b.height && a.shade == b.shade &&
           a.shade != SliceShade::Fill;
}

inline bool SameFill(const ColumnSlice& a, const ColumnSlice& b) {
    return a.shade == SliceShade::Fill && b.shade == SliceShade::Fill && a.top == b.top &&
           a.bottom == b.bottom;
}

template <typename Texel>
inline void DrawTabledPairRows(uint32_t* o, int32_t n, const uint32_t* t0, const uint32_t* t1,
                               const uint8_t* rows, Texel texel) {
    for (; n >= 8; n -= 8, o += 8 * kPitch, rows += 8) {
        for (int32_t k = 0; k < 8; ++k)
            StorePair(o + k * kPitch, texel(t0[rows[k]]), texel(t1[rows[k]]));
    }
    for (int32_t k = 0; k < n; ++k)
        StorePair(o + k * kPitch, texel(t0[rows[k]]), texel(t1[rows[k]]));
}

inline void DrawPair(uint32_t* picture, const ColumnSlice* slices, int32_t x,
                     const uint32_t* columns, const SliceRowTable& table) {
    const ColumnSlice& a = slices[x];
    const ColumnSlice& b = slices[x + 1];
    uint32_t* o = picture + a.top * kPitch + x;
    const int32_t n = a.bottom - a.top + 1;
    if (a.shade == SliceShade::Fill) {
        for (int32_t k = 0; k < n; ++k) StorePair(o + k * kPitch, a.fill, b.fill);
        return;
    }
    const uint8_t* rows = table.texel + table.first[a.height];
    if (a.shade == SliceShade::Halve) {
        DrawTabledPairRows(o, n, columns + a.texels, columns + b.texels, rows,
                           [](uint32_t texel) { return fx::HalvePixel(texel); });
    } else {
        DrawTabledPairRows(o, n, columns + a.texels, columns + b.texels, rows,
                           [](uint32_t texel) { return texel; });
    }
}

// Runs of slices that cover the same rows, drawn row by row with vector gathers: the
// tall slices (every one covers all the rows of the screen), each with its own
// position and step, as a wall seen at a slant from close by shows them; and the
// short slices of one height and shade, whose rows are the row table's. A row's
// pixels are written in memory order, sixteen to a cache line, where a column walk
// writes one pixel per line and a tall column's lines are gone again by the next
// column; and a row's texel reads, one per column, are independent of each other and
// are read eight at a time. A short slice's row r shows texel r * step >> 16 with step
// 128 texels over its height: stepping a position from 0 gives its rows the texels
// the row table holds. Where the processor has no gathers the runs are column walks.
constexpr int32_t kGatheredRunColumns = 8; // fewer gain nothing over column walks
constexpr int32_t kTallLanes = 8;
constexpr int32_t kTallPadding = 2 * kTallLanes;

inline bool TallTexels(const ColumnSlice& s) {
    return s.height >= kTabledHeights && s.shade != SliceShade::Fill;
}

// The end of the run of slices from column x, before `limit`, that one gathered run
// draws: tall textured slices of one shade, or short ones of one row walk.
inline int32_t GatheredRunEnd(const ColumnSlice* slices, int32_t x, int32_t limit) {
    const ColumnSlice& s = slices[x];
    int32_t end = x + 1;
    if (TallTexels(s)) {
        while (end < limit && TallTexels(slices[end]) && slices[end].shade == s.shade) ++end;
    } else {
        while (end < limit && SameTabledWalk(s, slices[end])) ++end;
    }
    return end;
}

// The rows of `count` columns from o on: column k shows texel row pos[k] >> 16 of the
// texture column at columns + texels[k], and steps pos[k] by step[k] per row. The
// texel is ANDed with mask and shifted right by shift: all bits and 0 keep it, the
// halving's mask and 1 halve it. The arrays hold kTallPadding entries past count,
// with texels, pos and step 0, so that a vector of columns may reach past the run.
#if TARUK_GATHERS
// Eight columns' positions, texture columns and steps, and which of them are in the run.
struct TallLanes {
    __m256i pos;
    __m256i texels;
    __m256i step;
    __m256i in;
};

__attribute__((target("avx2"), always_inline)) inline TallLanes
LoadTallLanes(const int32_t* texels, const uint32_t* pos, const uint32_t* step, int32_t k,
              int32_t count) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return TallLanes{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + k)),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + k)),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step + k)),
                     _mm256_cmpgt_epi32(_mm256_set1_epi32(count - k), lane)};
}

// This row's shaded texels of eight columns; their positions step on.
__attribute__((target("avx2"), always_inline)) inline __m256i
NextTallTexels(const int* columns, TallLanes& l, __m256i mask, __m128i shift) {
    const __m256i at = _mm256_add_epi32(_mm256_srli_epi32(l.pos, 16), l.texels);
    l.pos = _mm256_add_epi32(l.pos, l.step);
    const __m256i v = _mm256_i32gather_epi32(columns, at, 4);
    return _mm256_srl_epi32(_mm256_and_si256(v, mask), shift);
}

// Sixteen columns at a time, a cache line of a row, down the run's rows: their texel
// reads are two gathers per row, their positions stay in registers, and the stores
// of a block's last, partial vectors are masked.
__attribute__((target("avx2"))) void DrawTallRowsAvx2(uint32_t* o, const uint32_t* columns,
                                                      const int32_t* texels, uint32_t* pos,
                                                      const uint32_t* step, int32_t count,
                                                      int32_t rows, uint32_t mask, uint32_t shift) {
    const __m256i maskV = _mm256_set1_epi32(static_cast<int32_t>(mask));
    const __m128i shiftV = _mm_cvtsi32_si128(static_cast<int32_t>(shift));
    const int* base = reinterpret_cast<const int*>(columns);
    for (int32_t k = 0; k < count; k += 2 * kTallLanes) {
        TallLanes a = LoadTallLanes(texels, pos, step, k, count);
        TallLanes b = LoadTallLanes(texels, pos, step, k + kTallLanes, count);
        uint32_t* row = o + k;
        if (count - k >= 2 * kTallLanes) {
            for (int32_t y = 0; y < rows; ++y, row += kPitch) {
                const __m256i left = NextTallTexels(base, a, maskV, shiftV);
                const __m256i right = NextTallTexels(base, b, maskV, shiftV);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), left);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + kTallLanes), right);
            }
            continue;
        }
        for (int32_t y = 0; y < rows; ++y, row += kPitch) {
            const __m256i left = NextTallTexels(base, a, maskV, shiftV);
            const __m256i right = NextTallTexels(base, b, maskV, shiftV);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row), a.in, left);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row + kTallLanes), b.in, right);
        }
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

// Whether gathered runs are drawn: where the processor has gathers and the frame has
// not asked for column walks only.
inline bool GatheredRuns(const RenderScratch& r) {
#if TARUK_GATHERS
    return !r.columnWalksOnly && HasAvx2();
#else
    (void)r;
    return false;
#endif
}

void DrawGatheredRun(uint32_t* picture, const ColumnSlice* slices, int32_t first, int32_t end,
                     const uint32_t* columns) {
#if TARUK_GATHERS
    int32_t texels[kScreenWidth + kTallPadding] = {};
    uint32_t pos[kScreenWidth + kTallPadding] = {};
    uint32_t step[kScreenWidth + kTallPadding] = {};
    const ColumnSlice& s = slices[first];
    const bool tall = s.height >= kTabledHeights;
    const uint32_t shortStep = tall ? 0 : kTextureSpan / static_cast<uint32_t>(s.height);
    const int32_t count = end - first;
    for (int32_t k = 0; k < count; ++k) {
        texels[k] = slices[first + k].texels;
        pos[k] = tall ? slices[first + k].pos : 0;
        step[k] = tall ? slices[first + k].step : shortStep;
    }
    const bool halve = s.shade == SliceShade::Halve;
    DrawTallRowsAvx2(picture + s.top * kPitch + first, columns, texels, pos, step, count,
                     s.bottom - s.top + 1, halve ? 0xFEFEFEu : 0xFFFFFFFFu, halve ? 1u : 0u);
#else
    (void)picture, (void)slices, (void)first, (void)end, (void)columns;
#endif
}

// Every column's slice into the frame: the row groups row by row, gathered runs row by
// row, pairs of alike short slices together, the rest column by column.
void DrawSlices(uint32_t* picture, const ColumnSlice* slices, const RowGroups& groups,
                const uint32_t* columns, const SliceRowTable& table, bool gathered) {
    int32_t g = 0;
    int32_t nextGroup = groups.count > 0 ? groups.first[0] : kScreenWidth;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        if (x == nextGroup) {
            DrawRowGroup(picture, slices, x, groups.end[g], columns);
            x = groups.end[g] - 1;
            ++g;
            nextGroup = g < groups.count ? groups.first[g] : kScreenWidth;
            continue;
        }
        const ColumnSlice& s = slices[x];
        if (gathered && s.shade != SliceShade::Fill) {
            const int32_t end = GatheredRunEnd(slices, x, nextGroup);
            if (end - x >= kGatheredRunColumns) {
                DrawGatheredRun(picture, slices, x, end, columns);
                x = end - 1;
                continue;
            }
        }
        if (x + 1 < nextGroup && (SameTabledWalk(s, slices[x + 1]) || SameFill(s, slices[x + 1]))) {
            DrawPair(picture, slices, x, columns, table);
            ++x;
            continue;
        }
        uint32_t* o = picture + s.top * kPitch + x;
        const uint32_t* t = columns + s.texels;
        switch (s.shade) {
        case SliceShade::Keep:
            DrawSliceRows(o, s, t, table, [](uint32_t texel) { return texel; });
            break;
        case SliceShade::Halve:
            DrawSliceRows(o, s, t, table, [](uint32_t texel) { return fx::HalvePixel(texel); });
            break;
        case SliceShade::Fill: DrawFilled(o, s.bottom - s.top + 1, s.fill); break;
        }
    }
}

// Finds the row groups: runs of at least kRowGroupColumns tall slices of one row walk.
void FindRowGroups(const ColumnSlice* slices, RowGroups& groups) {
    for (int32_t x = 0; x < kScreenWidth;) {
        const ColumnSlice& s = slices[x];
        int32_t end = x + 1;
        if (s.height >= kTabledHeights && s.shade != SliceShade::Fill) {
            while (end < kScreenWidth && SameRowWalk(s, slices[end])) ++end;
        }
        if (end - x >= kRowGroupColumns) {
            groups.first[groups.count] = x;
            groups.end[groups.count] = end;
            ++groups.count;
        }
        x = end;
    }
}

// Ceiling and floor of the band, strip by strip: in each strip of kFillStripColumns
// columns the rows above its lowest top are filled with ceiling and those below its
// highest bottom with floor, in row order with wide stores; the slices then paint
// over what of that is wall. A strip's slices differ little in height, so little is
// filled only to be painted over, where one fill across the whole width would cover
// almost all of the band whenever one distant slice is in view.
constexpr int32_t kFillStripColumns = 16;
static_assert(kScreenWidth % kFillStripColumns == 0);

TARUK_WIDE_STORES void FillBandStrips(uint32_t* picture, const ColumnSlice* slices, int32_t bandTop,
                                      int32_t bandBottom, uint32_t ceiling, uint32_t floor) {
    for (int32_t x0 = 0; x0 < kScreenWidth; x0 += kFillStripColumns) {
        int32_t ceilingEnd = bandTop;        // rows bandTop..ceilingEnd - 1 are ceiling
        int32_t floorStart = bandBottom + 1; // rows floorStart..bandBottom are floor
        for (int32_t x = x0; x < x0 + kFillStripColumns; ++x) {
            ceilingEnd = slices[x].top > ceilingEnd ? slices[x].top : ceilingEnd;
            floorStart = slices[x].bottom + 1 < floorStart ? slices[x].bottom + 1 : floorStart;
        }
        uint32_t* row = picture + bandTop * kPitch + x0;
        for (int32_t y = bandTop; y < ceilingEnd; ++y, row += kPitch) {
            for (int32_t k = 0; k < kFillStripColumns; ++k) row[k] = ceiling;
        }
        row = picture + floorStart * kPitch + x0;
        for (int32_t y = floorStart; y <= bandBottom; ++y, row += kPitch) {
            for (int32_t k = 0; k < kFillStripColumns; ++k) row[k] = floor;
        }
    }
}

// Ceiling, floor and slices. Rows above every slice and below every slice are filled
// in one run each; in the band between, ceiling and floor are filled strip by strip
// (FillBandStrips) and the slices drawn over them.
void DrawColumns(Engine& e) {
    const Level& level = e.world.level;
    const ColumnSlice* slices = e.render.slices;
    int32_t bandTop = kHorizonRow;
    int32_t bandBottom = kHorizonRow;
    int32_t tallSlices = 0;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t top = slices[x].top;
        const int32_t bottom = slices[x].bottom;
        bandTop = top < bandTop ? top : bandTop;
        bandBottom = bottom > bandBottom ? bottom : bandBottom;
        tallSlices += slices[x].height >= kTabledHeights ? 1 : 0;
    }

    RowGroups groups;
    if (tallSlices >= kRowGroupColumns) FindRowGroups(slices, groups);

    uint32_t* frame = e.frame.pixels;
    FillPixels(frame, bandTop * kScreenWidth, level.ceilingColour);
    FillPixels(frame + (bandBottom + 1) * kScreenWidth, (kLastRow - bandBottom) * kScreenWidth,
               level.floorColour);
    const uint32_t* columns = &e.textures.columns[0][0][0];
    if (!e.render.rowTable.built) BuildSliceRowTable(e.render.rowTable);
    FillBandStrips(frame, slices, bandTop, bandBottom, level.ceilingColour, level.floorColour);
    DrawSlices(frame, slices, groups, columns, e.render.rowTable, GatheredRuns(e.render));
}

} // namespace

void RenderView(Engine& e) {
    CastColumns(e);
    DrawColumns(e);
    // Sprites behind glass are drawn first so the panes blend over them; sprites in
    // front of glass come last and cover it.
    PrepareSprites(e);
    DrawSprites(e, SpritePass::BehindGlass);
    // With no glass in view the glass pass would only find every column empty.
    if (e.render.glassColumns != 0) DrawGlass(e);
    DrawSprites(e, SpritePass::InFrontOfGlass);
}
