// SPDX-License-Identifier: MIT
// The wall caster on small hand-made levels: ray stepping, slice sizes and texture
// rows, texture columns and their mirroring, shading, and the per-column depth and
// glass records.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/fixed.h"
#include "engine_fixture.h"
#include "render/render.h"

namespace {

constexpr uint32_t kCeiling = 0xAB0000F1; // top byte set: the fill writes it unchanged
constexpr uint32_t kFloor = 0x000000F3;
constexpr int32_t kPortalId = 16;

// Probe textures: every texel names its texture, row and column, so a pixel tells
// which texel was drawn and how often it was halved. Red is 8 * id + 4 (a multiple
// of 4); halved once it is 4 * id + 2 (even), twice 2 * id + 1 (odd). Green and blue
// are 2 * row and 2 * column.
uint32_t ProbeTexel(int32_t id, int32_t v, int32_t u) {
    return (static_cast<uint32_t>(8 * id + 4) << 16) | (static_cast<uint32_t>(2 * v) << 8) |
           static_cast<uint32_t>(2 * u);
}

struct Probe {
    int32_t id;
    int32_t halvings;
    int32_t v; // exact for up to one halving
    int32_t u;
};

Probe Decode(uint32_t p) {
    const int32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (r % 4 == 0) return {(r - 4) / 8, 0, g / 2, b / 2};
    if (r % 2 == 0) return {(r - 2) / 4, 1, g, b};
    return {(r - 1) / 2, 2, g * 2, b * 2};
}

std::unique_ptr<Engine> ProbeEngine() {
    auto e = MakeEngine();
    for (int32_t v = 0; v < kTextureSize; ++v) {
        for (int32_t u = 0; u < kTextureSize; ++u) {
            for (int32_t s = 0; s < kTextureSlots; ++s) {
                e->textures.slots[s][v * kTextureSize + u] = ProbeTexel(s, v, u);
            }
            e->textures.portalTexture[v * kTextureSize + u] = ProbeTexel(kPortalId, v, u);
        }
    }
    NoteAllTexelsChanged(e->textures);
    e->world.level.ceilingColour = kCeiling;
    e->world.level.floorColour = kFloor;
    FillTiles(e->world.level, 0);
    return e;
}

// A black glass texture: the glass pass then halves what lies behind the pane, so
// the wall behind it still decodes (one halving more) wherever no band falls.
void BlackenGlass(Engine& e) {
    for (uint32_t& t : e.textures.slots[TileGlass]) t = 0;
    NoteAllTexelsChanged(e.textures);
}

uint32_t Pixel(const Engine& e, int32_t x, int32_t y) {
    return e.frame.pixels[y * kScreenWidth + x];
}

void Place(Engine& e, int32_t x, int32_t y, int32_t angle) {
    e.world.camera = {x, y, angle};
}

// First and last row of column x that show neither ceiling nor floor.
struct Rows {
    int32_t top = -1;
    int32_t bottom = -1;
};
Rows WallRows(const Engine& e, int32_t x) {
    Rows r;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        const uint32_t p = Pixel(e, x, y);
        const bool background =
            (y < kHorizonRow && p == kCeiling) || (y >= kHorizonRow && p == kFloor);
        if (background) continue;
        if (r.top < 0) r.top = y;
        r.bottom = y;
    }
    return r;
}

} // namespace

TEST(WallCaster, OverwritesTheWholeFrameWithBackgroundAndWalls) {
    auto e = ProbeEngine();
    for (uint32_t& p : e->frame.pixels) p = 0xFF000000u; // no texel or fill has this value
    Place(*e, 1024, 1024, 0);                            // far from every map edge
    RenderView(*e);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            const uint32_t p = Pixel(*e, x, y);
            ASSERT_NE(p, 0xFF000000u) << "pixel left over at " << x << ", " << y;
            if (y <= 100) {
                ASSERT_EQ(p, kCeiling) << "ceiling at " << x << ", " << y;
            }
            if (y >= 140) {
                ASSERT_EQ(p, kFloor) << "floor at " << x << ", " << y;
            }
        }
        // At 1024 world units every wall is flat 0x111111.
        EXPECT_EQ(Pixel(*e, x, kHorizonRow), 0x111111u) << "column " << x;
        EXPECT_EQ(e->glassSpan.distance[x], 0) << "column " << x;
    }
}

TEST(WallCaster, RaysLeavingAnOpenMapEdgeMeetSlotOne) {
    const struct {
        const char* name;
        int32_t x, y, angle;
        int32_t depth;
        int32_t halvings;
    } cases[] = {
        {"+x edge", 1900, 1024, 0, 148, 0},
        {"-x edge", 100, 1024, 256, 100, 0},
        {"+y edge", 1024, 1950, 128, 98, 1},
        {"-y edge", 1024, 40, 384, 40, 1},
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        Place(*e, c.x, c.y, c.angle);
        RenderView(*e);
        const Probe p = Decode(Pixel(*e, 160, 120));
        EXPECT_EQ(p.id, 1) << c.name;
        EXPECT_EQ(p.halvings, c.halvings) << c.name;
        EXPECT_EQ(e->columnDepth.depth[160], c.depth) << c.name;
    }
}

TEST(WallCaster, SliceRowsAndTextureRowsStraightAhead) {
    // Column 160 looks along +x from (1900, 1024): the ray leaves the map at x = 2048,
    // 148 world units away (perp 37888): height 103, rows 69..171, and texture rows
    // from 0 in steps of 0x800000 / 103.
    auto e = ProbeEngine();
    Place(*e, 1900, 1024, 0);
    RenderView(*e);
    // Distances are perpendicular to the view, so a flat wall has (nearly) one depth
    // across the whole screen.
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        EXPECT_NEAR(e->columnDepth.depth[x], 148, 1) << "column " << x;
    }
    EXPECT_EQ(Pixel(*e, 160, 68), kCeiling);
    EXPECT_EQ(Pixel(*e, 160, 172), kFloor);
    const uint32_t step = 0x800000u / 103;
    for (int32_t y = 69; y <= 171; ++y) {
        const Probe p = Decode(Pixel(*e, 160, y));
        EXPECT_EQ(p.id, 1) << "row " << y;
        EXPECT_EQ(p.u, 127) << "the face's left part is mirrored to 127, row " << y;
        EXPECT_EQ(p.v, static_cast<int32_t>((static_cast<uint32_t>(y - 69) * step) >> 16) & 127)
            << "row " << y;
    }
}

TEST(WallCaster, HeightsRowsAndTextureRowWrap) {
    const struct {
        const char* name;
        int32_t cameraX;
        int32_t wallColumn;
        int32_t depth;
        int32_t top, bottom;
        int32_t lastRowTexture; // texture row sampled at the bottom row
    } cases[] = {
        // 64 world units: perp 16384, height 239, half 119.
        {"height 239", 128, 3, 64, 1, 239, 127},
        // 128 world units: perp 32768, height 119, half 59.
        {"height 119", 128, 4, 128, 61, 179, 126},
        // 239 world units: perp 61184, height 64; the 65th row wraps to texture row 0.
        {"height 64", 81, 5, 239, 88, 152, 0},
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        SetTile(e->world.level, c.wallColumn, 2, 3);
        Place(*e, c.cameraX, 160, 0);
        RenderView(*e);
        for (int32_t x = 159; x <= 161; ++x) {
            const Rows r = WallRows(*e, x);
            EXPECT_EQ(r.top, c.top) << c.name << " column " << x;
            EXPECT_EQ(r.bottom, c.bottom) << c.name << " column " << x;
            EXPECT_EQ(e->columnDepth.depth[x], c.depth) << c.name << " column " << x;
        }
        EXPECT_EQ(Decode(Pixel(*e, 160, c.top)).v, 0) << c.name;
        EXPECT_EQ(Decode(Pixel(*e, 160, c.bottom)).v, c.lastRowTexture) << c.name;
    }
}

TEST(WallCaster, WallTouchingTheCameraFillsTheColumn) {
    // Camera x on a grid line with a wall directly on its -x side, looking along -x:
    // the distance is 0, perp is raised to 1, height 3915776, step 2, and the texture
    // position at row 0 is (1957888 - 120) * 2, texture row 59 for every row.
    auto e = ProbeEngine();
    SetTile(e->world.level, 1, 2, 4);
    Place(*e, 128, 160, 256);
    RenderView(*e);
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        const Probe p = Decode(Pixel(*e, 160, y));
        ASSERT_EQ(p.id, 4) << "row " << y;
        ASSERT_EQ(p.halvings, 0) << "row " << y;
        ASSERT_EQ(p.v, 59) << "row " << y;
        ASSERT_EQ(p.u, 64) << "hit at y = 160, not mirrored looking along -x; row " << y;
    }
    EXPECT_EQ(e->columnDepth.depth[160], 1);
}

TEST(WallCaster, AxisAlignedRaysNeverDivideByZero) {
    // At these angles one direction component of the centre columns is 0; the ray
    // must walk the other axis only and reach the wall 160 units ahead.
    const struct {
        int32_t angle;
        int32_t wallColumn, wallRow;
        int32_t cameraX, cameraY;
        int32_t halvings;
    } cases[] = {
        {0, 5, 2, 160, 160, 0},
        {128, 2, 5, 160, 160, 1},
        {256, 0, 2, 224, 160, 0}, // the wall is outside-adjacent column 0; face at x = 64
        {384, 2, 0, 160, 224, 1},
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        SetTile(e->world.level, c.wallColumn, c.wallRow, 7);
        Place(*e, c.cameraX, c.cameraY, c.angle);
        RenderView(*e);
        for (int32_t x = 159; x <= 161; ++x) {
            const Probe p = Decode(Pixel(*e, x, 120));
            EXPECT_EQ(p.id, 7) << "angle " << c.angle << " column " << x;
            EXPECT_EQ(p.halvings, c.halvings) << "angle " << c.angle << " column " << x;
            EXPECT_EQ(e->columnDepth.depth[x], 160) << "angle " << c.angle << " column " << x;
        }
    }
}

TEST(WallCaster, EqualSideDistancesStepInY) {
    // From a tile centre at 45 degrees both side distances start at 11585 and grow by
    // 23170, so they tie at every other step. A tie steps in y: the ray goes (2, 3),
    // (3, 3), (3, 4), ... and never enters (3, 2) or (4, 3).
    const struct {
        int32_t wallColumn, wallRow;
        int32_t depth; // the rounded distance before the last step
    } cases[] = {
        {2, 3, 45},  // (11585 + 128) >> 8
        {3, 4, 136}, // (34755 + 128) >> 8; truncating would give 135
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        SetTile(e->world.level, c.wallColumn, c.wallRow, 3);
        SetTile(e->world.level, 3, 2, 4); // reached only by stepping x on the tie
        SetTile(e->world.level, 4, 3, 4);
        Place(*e, 160, 160, 64);
        RenderView(*e);
        const Probe p = Decode(Pixel(*e, 160, 120));
        EXPECT_EQ(p.id, 3) << "wall (" << c.wallColumn << ", " << c.wallRow << ")";
        EXPECT_EQ(p.halvings, 1) << "a face of constant y is side 1";
        EXPECT_EQ(e->columnDepth.depth[160], c.depth);
    }
}

TEST(WallCaster, ShadingThresholds) {
    constexpr uint32_t kTexel = 0xFFC08041; // top byte set, odd channel
    const struct {
        int32_t distance;
        bool side1;
        uint32_t expected;
    } cases[] = {
        {349, false, kTexel},   {350, false, 0x604020}, {699, false, 0x604020},
        {700, false, 0x111111}, {349, true, 0x604020},  {350, true, 0x302010},
        {699, true, 0x302010},  {700, true, 0x111111},
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        for (uint32_t& t : e->textures.slots[9]) t = kTexel;
        NoteAllTexelsChanged(e->textures);
        // The wall face is at 768 along the axis of view; the camera stands distance
        // units before it.
        const int32_t along = 768 - c.distance;
        if (c.side1) {
            SetTile(e->world.level, 2, 12, 9);
            Place(*e, 160, along, 128);
        } else {
            SetTile(e->world.level, 12, 2, 9);
            Place(*e, along, 160, 0);
        }
        RenderView(*e);
        EXPECT_EQ(e->columnDepth.depth[160], c.distance);
        EXPECT_EQ(Pixel(*e, 160, 120), c.expected)
            << "depth " << c.distance << (c.side1 ? " side 1" : " side 0");
    }
}

TEST(WallCaster, EveryFaceShowsColumn127AtItsLeftEdge) {
    const struct {
        const char* name;
        int32_t angle;
        int32_t cameraX, cameraY;
        int32_t wallColumn, wallRow;
    } cases[] = {
        {"face towards -x", 0, 160, 160, 5, 2},
        {"face towards +x", 256, 352, 160, 2, 2},
        {"face towards -y", 128, 160, 160, 2, 5},
        {"face towards +y", 384, 160, 352, 2, 2},
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        SetTile(e->world.level, c.wallColumn, c.wallRow, 3);
        Place(*e, c.cameraX, c.cameraY, c.angle);
        RenderView(*e);
        int32_t first = -1, last = -1, previousU = 128;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const Probe p = Decode(Pixel(*e, x, 120));
            if (p.id != 3) continue;
            if (first < 0) first = x;
            last = x;
            EXPECT_LE(p.u, previousU) << c.name << ": texture column falls left to right, x " << x;
            previousU = p.u;
        }
        ASSERT_GE(first, 0) << c.name;
        EXPECT_GE(Decode(Pixel(*e, first, 120)).u, 126) << c.name << " left edge";
        EXPECT_LE(Decode(Pixel(*e, last, 120)).u, 1) << c.name << " right edge";
    }
}

TEST(WallCaster, DoorsAndPortals) {
    const struct {
        const char* name;
        uint8_t code;
        int32_t expectedId;
        int32_t depth;
    } cases[] = {
        {"open door is passed", TileDoorOpen, 3, 224},
        {"closed door uses slot 5", TileDoorClosed, 5, 96},
        {"portal uses the portal texture", TilePortal, kPortalId, 96},
        {"glass does not stop the ray", TileGlass, 3, 224},
    };
    for (const auto& c : cases) {
        auto e = ProbeEngine();
        BlackenGlass(*e);
        SetTile(e->world.level, 4, 2, c.code);
        SetTile(e->world.level, 6, 2, 3);
        Place(*e, 160, 160, 0);
        RenderView(*e);
        const Probe p = Decode(Pixel(*e, 160, 120));
        EXPECT_EQ(p.id, c.expectedId) << c.name;
        // Only the pane over the wall halves it (black glass, no band at this texel).
        EXPECT_EQ(p.halvings, c.code == TileGlass ? 1 : 0) << c.name;
        EXPECT_EQ(e->columnDepth.depth[160], c.depth) << c.name;
    }
}

TEST(WallCaster, HighWallCodesUseTheirSlot) {
    // Codes 13..15 are walls with the all-magenta generated slots.
    for (uint8_t code = 13; code <= 15; ++code) {
        auto e = MakeEngine();
        FillTiles(e->world.level, 0);
        SetTile(e->world.level, 4, 2, code);
        Place(*e, 160, 160, 0);
        RenderView(*e);
        EXPECT_EQ(Pixel(*e, 160, 120), kTransparentKey) << "code " << int{code};
    }
}

TEST(WallCaster, NearestGlassIsRecordedAndTheWallBehindSetsTheDepth) {
    // Two panes in a row 32 and 96 units ahead and a wall at 224.
    auto e = ProbeEngine();
    BlackenGlass(*e);
    SetTile(e->world.level, 3, 2, TileGlass);
    SetTile(e->world.level, 4, 2, TileGlass);
    SetTile(e->world.level, 6, 2, 3);
    Place(*e, 160, 160, 0);
    RenderView(*e);
    const GlassSpan& g = e->glassSpan;
    EXPECT_EQ(g.distance[160], 32) << "the nearer pane";
    EXPECT_EQ(g.height[160], 478) << "3915776 / 8192, before clamping";
    EXPECT_EQ(g.top[160], 0);
    EXPECT_EQ(g.bottom[160], 239);
    EXPECT_EQ(g.texColumn[160], 63) << "y = 160 gives 64, mirrored";
    EXPECT_EQ(g.side[160], 0);
    EXPECT_EQ(e->columnDepth.depth[160], 224) << "glass leaves the wall depth";
    const Probe behind = Decode(Pixel(*e, 160, 120));
    EXPECT_EQ(behind.id, 3) << "the caster draws the wall, the pane lies over it";
    EXPECT_EQ(behind.halvings, 1) << "one black pane blended over the wall";
    for (int32_t x = 0; x < kScreenWidth; ++x) EXPECT_GT(g.distance[x], 0) << "column " << x;

    // Seen along +y the pane is a side-1 face; mirrored when looking along -y only.
    SetTile(e->world.level, 2, 4, TileGlass);
    Place(*e, 170, 160, 128);
    RenderView(*e);
    EXPECT_EQ(g.distance[160], 96);
    EXPECT_EQ(g.side[160], 1);
    EXPECT_EQ(g.texColumn[160], (170 * 2) & 127);
    EXPECT_EQ(g.height[160], 3915776 / (96 * 256));
    EXPECT_EQ(g.top[160], 120 - 79);
    EXPECT_EQ(g.bottom[160], 120 + 79);

    // Once the panes are gone no column reports glass, whatever is left in the
    // other fields.
    SetTile(e->world.level, 3, 2, 0);
    SetTile(e->world.level, 4, 2, 0);
    SetTile(e->world.level, 2, 4, 0);
    RenderView(*e);
    for (int32_t x = 0; x < kScreenWidth; ++x) EXPECT_EQ(g.distance[x], 0) << "column " << x;
}

TEST(WallCaster, AnyCameraAndAnyTileCodeRenderSafely) {
    // Camera positions on and beyond the map edges, every sixteenth angle, and tile codes
    // above 15: every ray must end, and no arithmetic may overflow (the suite runs
    // under the undefined-behaviour sanitizer).
    auto e = ProbeEngine();
    for (int32_t i = 0; i < kTileCount; ++i) {
        e->world.level.tiles[i] = (i % 7 == 0) ? static_cast<uint8_t>(16 + i % 240) : 0;
    }
    const struct {
        int32_t x, y;
    } poses[] = {{0, 0}, {2047, 2047}, {0, 2047}, {-5000, 3000}, {INT32_MAX, INT32_MIN}};
    for (const auto& p : poses) {
        for (int32_t angle = 0; angle < kAngles; angle += 16) {
            Place(*e, p.x, p.y, angle);
            RenderView(*e);
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                ASSERT_GE(e->columnDepth.depth[x], 1) << p.x << ", " << p.y << " angle " << angle;
            }
        }
    }
    // A code above 15 draws the slot of its low four bits; 26 is not a portal.
    FillTiles(e->world.level, 0);
    SetTile(e->world.level, 4, 2, 26);
    Place(*e, 160, 160, 0);
    RenderView(*e);
    EXPECT_EQ(Decode(Pixel(*e, 160, 120)).id, 10);
}
