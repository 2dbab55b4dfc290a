// SPDX-License-Identifier: MIT
// The sprite pass: projection and placement on the floor, clipping with the texture
// kept in place, far-to-near order, the split around the glass, hiding behind walls,
// the transparent key and distance shading. The depth and glass records and the
// tables are filled by hand so every case controls exactly what the pass reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/render.h"
#include "render/shading.h"
#include "render/sprites.h"
#include "render_stages.h"

namespace {

// DrawnBox takes a pixel of this colour as untouched, so a colour drawn in a box test must not
// equal it after shading.
constexpr uint32_t kBackground = 0x123456;
// 1048576 lies beyond the largest depth in the hand-built cases (2000), so walls hide nothing
// until a test lowers a column itself.
constexpr int32_t kFarWall = 1 << 20;
constexpr int32_t kCamX = 1024;
constexpr int32_t kCamY = 1024;
// Red and blue tell which of two overlapping sprites was drawn last. They reach the frame
// unchanged up to depth 349, and beyond that shading alters them.
constexpr uint32_t kRed = 0xC02010;
constexpr uint32_t kBlue = 0x1020C0;

// Texel (v, u) of the pattern slot names its own coordinates.
constexpr uint32_t PatternTexel(uint32_t v, uint32_t u) {
    // Both coordinates stay below 128, so each fits its own byte: texel (64, 63) is 0xA0403F. A
    // failing probe therefore shows in its value which texel was read.
    return 0xA00000u | (v << 8) | u;
}

void FillSlot(Engine& e, int slot, uint32_t texel) {
    for (uint32_t& t : e.textures.slots[slot]) t = texel;
    // The slot was written directly, so the change is announced here before a pass draws from it.
    NoteAllTexelsChanged(e.textures);
}

// Camera at (1024, 1024) looking along +x: the inverse rotation reads angle 0, so
// depth is dx and lateral is dy. Nothing in front but a far wall, no glass.
std::unique_ptr<Engine> MakeEngine() {
    auto e = std::make_unique<Engine>();
    e->world.camera = Camera{kCamX, kCamY, 0};
    // Just entry 0 is filled, with sine 0 and cosine 1.0 in 16.16. A test that turns the camera
    // must fill the entry of its own inverse angle, as CameraRotation does.
    e->tables.sineTable[0] = 0;
    e->tables.cosineTable[0] = 65536;
    for (uint32_t& p : e->frame.pixels) p = kBackground;
    for (int32_t& d : e->columnDepth.depth) d = kFarWall;
    for (uint32_t v = 0; v < 128; ++v) {
        for (uint32_t u = 0; u < 128; ++u) e->textures.slots[2][v * 128 + u] = PatternTexel(v, u);
    }
    FillSlot(*e, 3, kRed);
    FillSlot(*e, 4, kBlue);
    // A slot holding nothing but the key, for the sprite that is processed yet leaves no pixel.
    FillSlot(*e, 13, kTransparentKey);
    NoteAllTexelsChanged(e->textures);
    return e;
}

void AddSprite(Engine& e, int32_t dx, int32_t dy, uint32_t texture, int32_t scale = 0) {
    // Sprites are appended, so the order of the calls gives their indices, which the sorting tests
    // rely on.
    SpriteRecord& s = e.world.level.sprites[e.world.level.spriteCount++];
    // The fifth field is distanceSq. It starts at 0 so that FarToNearOrder can check that the pass
    // left it alone.
    s = SpriteRecord{kCamX + dx, kCamY + dy, texture, scale, 0, 0};
}

// One pass as the frame runs it: the sprites ordered and projected, then drawn.
void DrawPass(Engine& e, int32_t pass) {
    // Preparing comes first because drawing follows the order it leaves in e.render. It is
    // repeated for each pass, so a test may run either pass alone.
    PrepareSprites(e);
    DrawSprites(e, pass == 1 ? SpritePass::BehindGlass : SpritePass::InFrontOfGlass);
}

uint32_t Pixel(const Engine& e, int32_t col, int32_t row) {
    return e.frame.pixels[row * kScreenWidth + col];
}

// Bounds are inclusive. They start inverted, outside the 320x240 screen, so the first changed
// pixel sets all four; with count 0 they mean nothing.
struct Box {
    int32_t minCol = 1000, maxCol = -1, minRow = 1000, maxRow = -1;
    int32_t count = 0;
};

// The rectangle of pixels the pass changed.
Box DrawnBox(const Engine& e) {
    Box b;
    for (int32_t row = 0; row < kScreenHeight; ++row) {
        for (int32_t col = 0; col < kScreenWidth; ++col) {
            if (Pixel(e, col, row) == kBackground) continue;
            b.count++;
            b.minCol = std::min(b.minCol, col);
            b.maxCol = std::max(b.maxCol, col);
            b.minRow = std::min(b.minRow, row);
            b.maxRow = std::max(b.maxRow, row);
        }
    }
    return b;
}

// Without a drawn sprite the wanted box is ignored, so such cases pass {}. want.count is ignored
// too: the expected count comes from the bounds, as in columns 41..279 by rows 0..239 giving 239 *
// 240 = 57360, which catches holes inside the box.
void ExpectBox(const Engine& e, bool drawn, Box want, const std::string& name) {
    const Box got = DrawnBox(e);
    if (!drawn) {
        EXPECT_EQ(got.count, 0) << name;
        return;
    }
    EXPECT_EQ(got.minCol, want.minCol) << name;
    EXPECT_EQ(got.maxCol, want.maxCol) << name;
    EXPECT_EQ(got.minRow, want.minRow) << name;
    EXPECT_EQ(got.maxRow, want.maxRow) << name;
    EXPECT_EQ(got.count, (want.maxCol - want.minCol + 1) * (want.maxRow - want.minRow + 1))
        << name << ": the box is not filled";
}

} // namespace

TEST(SpritePass, NoSpritesDrawsNothingAndWritesNoDistance) {
    auto e = MakeEngine();
    // The record is filled but spriteCount stays 0. The value 12345 must survive, which shows that
    // records past the count are not written.
    e->world.level.sprites[0] = SpriteRecord{kCamX + 100, kCamY, 3, 0, 12345, 0};
    DrawPass(*e, 1);
    DrawPass(*e, 2);
    EXPECT_EQ(DrawnBox(*e).count, 0);
    EXPECT_EQ(e->world.level.sprites[0].distanceSq, 12345);
}

TEST(SpritePass, ProjectionAndPlacement) {
    struct Case {
        const char* name;
        int32_t dx, dy, scale;
        bool drawn;
        Box box;
    };
    // The boxes follow from size = 15296 / depth. At depth 64 that is 239: left = 160 - 119 = 41,
    // right = 41 + 238 = 279, bottom = 120 + 119 = 239, top = 0. Scale one half gives 119 pixels:
    // columns 101..219, with the bottom still at 239 and the top at 120.
    const Case cases[] = {
        {"depth 8 is too near", 8, 0, 0, false, {}},
        {"depth 9 is drawn at size 1699", 9, 0, 0, true, {0, 319, 0, 239}},
        {"behind the camera", -100, 0, 0, false, {}},
        {"beside the camera, depth 0", 0, 50, 0, false, {}},
        {"depth 64, scale 0 is full size", 64, 0, 0, true, {41, 279, 0, 239}},
        {"depth 64, scale 1.0 equals scale 0", 64, 0, 0x10000, true, {41, 279, 0, 239}},
        {"depth 64, scale one half keeps its foot", 64, 0, 0x8000, true, {101, 219, 120, 239}},
        {"depth 128, scale 2.0 stands on the floor", 128, 0, 0x20000, true, {41, 278, 0, 179}},
        {"depth 239 is 64 pixels, 65 rows", 239, 0, 0, true, {128, 191, 88, 152}},
        {"a vanishing scale still draws one column", 64, 0, 1, true, {160, 160, 238, 239}},
        {"depth 2000 is a small dim sprite", 2000, 0, 0, true, {157, 163, 116, 123}},
        {"cut by the right edge", 64, 40, 0, true, {190, 319, 0, 239}},
        {"cut by the left edge, centre truncated", 64, -40, 0, true, {0, 130, 0, 239}},
        {"wholly off the left edge", 64, -1000, 0, false, {}},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, since DrawnBox would otherwise also count the pixels of
        // the case before.
        auto e = MakeEngine();
        AddSprite(*e, c.dx, c.dy, 3, c.scale);
        DrawPass(*e, 1);
        ExpectBox(*e, c.drawn, c.box, c.name);
    }
}

TEST(SpritePass, TextureCoordinates) {
    struct Probe {
        const char* name;
        int32_t dx, dy, col, row;
        uint32_t v, u;
        int32_t scale = 0;
    };
    // step = 0x800000 / 239 = 35098 at depth 64; 131072 at depth 239.
    const Probe probes[] = {
        {"depth 64 top-left texel", 64, 0, 41, 0, 0, 0},
        {"depth 64 bottom-right texel", 64, 0, 279, 239, 127, 127},
        {"depth 64 centre", 64, 0, 160, 120, 64, 63},
        {"depth 239 top row", 239, 0, 128, 88, 0, 0},
        {"depth 239 last row before the wrap", 239, 0, 191, 151, 126, 126},
        {"depth 239 bottom row wraps to texture row 0", 239, 0, 150, 152, 0, 44},
        // left = 11 - 119 = -108: screen column 0 shows texture column 108 * step >> 16.
        {"left edge cut keeps texture column 57", 64, -40, 0, 120, 64, 57},
        {"left edge cut, last column", 64, -40, 130, 120, 64, 127},
        {"right edge cut, first column", 64, 40, 190, 0, 0, 0},
        // Scale 2.0 at depth 128: top = 179 - 238 = -59, step 0x800000 / 238 = 35246.
        {"top edge cut keeps texture row 31", 128, 0, 41, 0, 31, 0, 0x20000},
    };
    for (const Probe& p : probes) {
        auto e = MakeEngine();
        AddSprite(*e, p.dx, p.dy, 2, p.scale);
        DrawPass(*e, 1);
        EXPECT_EQ(Pixel(*e, p.col, p.row), PatternTexel(p.v, p.u)) << p.name;
    }
}

TEST(SpritePass, CameraRotation) {
    struct Case {
        const char* name;
        // tableAngle is 512 - angle, the entry the pass reads: 448 gives 64 and 128 gives 384. The
        // two must be changed together.
        int32_t angle, tableAngle, sine, cosine;
        int32_t dx, dy;
        Box box;
    };
    // The first box shows the rounding: depth 141 gives size 108, columns 105..212, while depth
    // 140 would give 109. In the second, size 152 around centre 89 gives columns 13..164 and rows
    // 44..196.
    const Case cases[] = {
        // Inverse angle 64: depth = 70 - (-71) = 141 with the products rounded down
        // (140 if they were truncated), lateral = -1, centre 160 + (-239 / 141) = 159.
        {"angle 448 rounds products down", 448, 64, 46341, 46341, 100, -100, {105, 212, 66, 174}},
        // Looking along +y: +x lies to the left. depth 100, lateral -30, centre 89.
        {"angle 128, sprite ahead and left", 128, 384, -65536, 0, 30, 100, {13, 164, 44, 196}},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine();
        e->world.camera.angle = c.angle;
        e->tables.sineTable[c.tableAngle] = c.sine;
        e->tables.cosineTable[c.tableAngle] = c.cosine;
        AddSprite(*e, c.dx, c.dy, 3);
        DrawPass(*e, 1);
        ExpectBox(*e, true, c.box, c.name);
    }
}

TEST(SpritePass, FarToNearOrder) {
    auto e = MakeEngine();
    // Squared distances 100, 400, 100, 900, 400, 900 (one of them along y).
    AddSprite(*e, 10, 0, 3);
    AddSprite(*e, 20, 0, 3);
    AddSprite(*e, 10, 0, 4);
    AddSprite(*e, 30, 0, 3);
    AddSprite(*e, 20, 0, 4);
    // Sprite 5 lies beside the camera at depth 0, so it is too near to be drawn, but it still
    // takes its place in the order.
    AddSprite(*e, 0, -30, 3);
    DrawPass(*e, 1);
    // Equal distances keep the order of their indices: 3 before 5, 1 before 4, 0 before 2.
    const int32_t want[] = {3, 5, 1, 4, 0, 2};
    const uint32_t distances[] = {900, 900, 400, 400, 100, 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e->render.spriteOrder[i], want[i]) << "order entry " << i;
        // spriteDistance is indexed by place in the order, not by sprite, so it runs parallel to
        // spriteOrder.
        EXPECT_EQ(e->render.spriteDistance[i], distances[i]) << "order entry " << i;
        EXPECT_EQ(e->world.level.sprites[i].distanceSq, 0) << "sprite " << i << " was written";
    }
    // Sprites 0 and 2 stand on the same spot: the higher index is drawn last.
    EXPECT_EQ(Pixel(*e, 160, 120), kBlue);

    struct Case {
        const char* name;
        int32_t nearTexture, farTexture;
        bool nearFirst;
    };
    // The near red sprite must win both ways. Drawing in list order would leave blue on top when
    // it is listed first.
    const Case cases[] = {
        {"near sprite listed first", 3, 4, true},
        {"near sprite listed last", 3, 4, false},
    };
    for (const Case& c : cases) {
        auto f = MakeEngine();
        if (c.nearFirst) AddSprite(*f, 100, 0, c.nearTexture);
        AddSprite(*f, 200, 0, c.farTexture);
        if (!c.nearFirst) AddSprite(*f, 100, 0, c.nearTexture);
        DrawPass(*f, 1);
        EXPECT_EQ(Pixel(*f, 160, 120), kRed) << c.name;
    }
}

TEST(SpritePass, GlassDecidesThePass) {
    struct Case {
        const char* name;
        int32_t glass, depth;
        bool pass1, pass2;
    };
    // A glass distance of 0 means no glass in that column. A sprite counts as in front only when
    // its depth is strictly less than the glass distance, so 100 against 100 still belongs to pass
    // 1.
    const Case cases[] = {
        {"no glass", 0, 100, true, false},
        {"sprite exactly at the glass", 100, 100, true, false},
        {"sprite behind the glass", 99, 100, true, false},
        {"sprite in front of the glass", 101, 100, false, true},
    };
    for (const Case& c : cases) {
        // Each case runs both passes, each on a fresh engine, to show that the sprite appears in
        // exactly one of them: drawn twice or dropped by both would fail.
        for (int32_t pass = 1; pass <= 2; ++pass) {
            auto e = MakeEngine();
            for (int32_t& g : e->glassSpan.distance) g = c.glass;
            AddSprite(*e, c.depth, 0, 3);
            DrawPass(*e, pass);
            const bool want = pass == 1 ? c.pass1 : c.pass2;
            EXPECT_EQ(Pixel(*e, 160, 120), want ? kRed : kBackground)
                << c.name << ", pass " << pass;
        }
    }

    // The decision is made column by column: glass at 200 in columns 150..169 puts
    // only those columns of a sprite at depth 100 into the second pass.
    for (int32_t pass = 1; pass <= 2; ++pass) {
        auto e = MakeEngine();
        for (int32_t col = 150; col < 170; ++col) e->glassSpan.distance[col] = 200;
        AddSprite(*e, 100, 0, 3);
        DrawPass(*e, pass);
        // The columns on either side of both edges of the glass, where an error of one would show.
        for (int32_t col : {149, 150, 169, 170}) {
            // The flag marks the columns that hold glass. There the sprite at depth 100 is nearer
            // than the glass at 200, so it is expected in pass 2, and in the other columns in pass
            // 1.
            const bool behindGlass = col >= 150 && col < 170;
            const bool want = (pass == 2) == behindGlass;
            EXPECT_EQ(Pixel(*e, col, 120), want ? kRed : kBackground)
                << "column " << col << ", pass " << pass;
        }
    }
}

TEST(SpritePass, NearerOrEqualWallHides) {
    struct Case {
        const char* name;
        int32_t wall;
        bool drawn;
    };
    const Case cases[] = {
        {"wall one unit behind", 101, true},
        {"wall at the same depth", 100, false},
        {"wall nearer", 99, false},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine();
        // Just one column gets the nearer wall. Column 159 keeps the far one and must stay red,
        // which shows that hiding is decided per column.
        e->columnDepth.depth[160] = c.wall;
        AddSprite(*e, 100, 0, 3);
        DrawPass(*e, 1);
        EXPECT_EQ(Pixel(*e, 160, 120), c.drawn ? kRed : kBackground) << c.name;
        EXPECT_EQ(Pixel(*e, 159, 120), kRed) << c.name << ": neighbour column";
    }
}

TEST(SpritePass, TransparentKeyAndShading) {
    struct Case {
        const char* name;
        uint32_t texel;
        int32_t depth;
        uint32_t want;
    };
    // Below 350 the texel passes through whole, top byte included. From 350 to 699 each colour
    // byte is halved and the top byte dropped: 80, FF, 41 become 40, 7F, 20. From 700 on the
    // colour no longer depends on the texel.
    const Case cases[] = {
        {"the key is skipped", kTransparentKey, 100, kBackground},
        {"the key is skipped even where shading is constant", kTransparentKey, 700, kBackground},
        {"a top byte makes it opaque", 0xFFFF00FF, 100, 0xFFFF00FF},
        {"another top byte", 0x01FF00FF, 100, 0x01FF00FF},
        {"one blue step off", 0x00FF00FE, 100, 0x00FF00FE},
        {"depth 349 is unshaded", 0x80FF40, 349, 0x80FF40},
        {"depth 350 is halved", 0x80FF41, 350, 0x407F20},
        {"depth 699 is halved", 0xFFFF00FF, 699, 0x7F007F},
        {"depth 700 is constant", 0x80FF40, 700, 0x111111},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine();
        FillSlot(*e, 5, c.texel);
        AddSprite(*e, c.depth, 0, 5);
        DrawPass(*e, 1);
        EXPECT_EQ(Pixel(*e, 160, 120), c.want) << c.name;
    }
}

TEST(SpritePass, TextureSlotSelection) {
    auto e = MakeEngine();
    AddSprite(*e, 100, 0, 16 + 3); // only the low four bits select the slot
    DrawPass(*e, 1);
    EXPECT_EQ(Pixel(*e, 160, 120), kRed);

    auto f = MakeEngine();
    AddSprite(*f, 100, 0, 13);
    DrawPass(*f, 1);
    EXPECT_EQ(DrawnBox(*f).count, 0) << "a slot of nothing but the key draws nothing";
}

namespace {

// The pass as its definition reads: sort, then each sprite column by column, each
// column row by row. The drawing loops are arranged for speed; on random scenes
// they must give exactly this picture.
void DrawSpritesByDefinition(Engine& e, int32_t pass) {
    Level& level = e.world.level;
    const uint32_t count = level.spriteCount;
    if (count == 0) return;
    const Camera& cam = e.world.camera;
    // The world is turned against the camera, hence the inverse angle; a full turn is 512 steps.
    const int32_t a = fx::WrapAngle(512 - cam.angle);
    // The factors are 16.16 and kept in 64 bits: 1.0 times an offset of 32768 would already
    // overflow int32_t.
    const int64_t c = e.tables.cosineTable[a];
    const int64_t s = e.tables.sineTable[a];
    int32_t* order = e.render.spriteOrder;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t dx = level.sprites[i].x - cam.x, dy = level.sprites[i].y - cam.y;
        level.sprites[i].distanceSq = static_cast<int32_t>(dx * dx + dy * dy);
        order[i] = static_cast<int32_t>(i);
    }
    // An insertion sort, farthest first. An entry moves only past strictly nearer ones, so ties
    // keep index order: distances 100, 400, 100 give 1, 0, 2. The comparison is unsigned, so a sum
    // with the top bit set counts as far, not negative.
    for (uint32_t i = 1; i < count; ++i) {
        const int32_t key = order[i];
        int32_t j = static_cast<int32_t>(i) - 1;
        while (j >= 0 && static_cast<uint32_t>(level.sprites[order[j]].distanceSq) <
                             static_cast<uint32_t>(level.sprites[key].distanceSq)) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = key;
    }
    for (uint32_t n = 0; n < count; ++n) {
        const SpriteRecord& sp = level.sprites[order[n]];
        const int64_t dx = sp.x - cam.x, dy = sp.y - cam.y;
        // Each product is shifted on its own and rounds down. For offset (100, -100) with both
        // factors 46341 the lateral is 70 - 71 = -1, whereas shifting the sum once would give 0.
        const int64_t depth = ((dx * c) >> 16) - ((dy * s) >> 16);
        const int64_t lateral = ((dx * s) >> 16) + ((dy * c) >> 16);
        // This also keeps zero and negative depths away from the divisions below.
        if (depth <= 8) continue;
        // The division truncates toward zero: lateral -40 at depth 64 gives -149 and centre 11,
        // where rounding down would give 10.
        const int64_t centre = lateral * 239 / depth + 160;
        const int64_t size = 15296 / depth;
        int64_t spriteSize = (size * (sp.scale != 0 ? sp.scale : 0x10000)) >> 16;
        // A tiny scale, or a depth above 15296, brings the size to 0. One pixel is the least,
        // which also keeps the step's divisor from being zero.
        if (spriteSize <= 0) spriteSize = 1;
        const int64_t left = centre - (spriteSize >> 1);
        // The bottom comes from the unscaled size, so scaling moves the top and leaves the foot on
        // the floor.
        const int64_t bottom = 120 + (size >> 1);
        const int64_t top = bottom - spriteSize;
        // The texture's 128 texels in 16.16, spread over the sprite's size.
        const uint32_t step = 0x800000u / static_cast<uint32_t>(spriteSize);
        const uint32_t* tex = e.textures.slots[sp.texture & 15];
        for (int64_t col = std::max<int64_t>(left, 0);
             col <= std::min<int64_t>(left + spriteSize - 1, 319); ++col) {
            const int32_t g = e.glassSpan.distance[col];
            const bool inFront = g != 0 && depth < g;
            // Pass 1 skips columns where the sprite is in front of the glass, pass 2 those where
            // it is not. A wall at the same depth hides the sprite.
            if ((pass == 1) == inFront || depth >= e.columnDepth.depth[col]) continue;
            // Counted from the unclipped left edge, so clipping does not shift the texture. The
            // offset never exceeds the size, so the product stays within 0x800000 and fits 32
            // bits.
            const uint32_t u = (static_cast<uint32_t>(col - left) * step >> 16) & 127;
            // Rows include the bottom, one more than the size. At size 64 the step is 131072, so
            // row offset 64 reaches texel 128, which the mask wraps to 0.
            for (int64_t row = std::max<int64_t>(top, 0); row <= std::min<int64_t>(bottom, 239);
                 ++row) {
                const uint32_t v = ((static_cast<uint32_t>(row - top) * step) >> 16) & 127;
                const uint32_t texel = tex[v * 128 + u];
                // The whole 32-bit texel is compared, before shading: a set top byte makes the key
                // colour opaque, and shading would change the key itself.
                if (texel != kTransparentKey) {
                    e.frame.pixels[row * 320 + col] =
                        ShadeByDistance(texel, static_cast<int32_t>(depth));
                }
            }
        }
    }
}

} // namespace

TEST(SpritePass, RandomScenesMatchTheDefinition) {
    // The fixed seed repeats the same scenes with the same standard library. The distribution's
    // algorithm is left to the implementation, so another library may yield different scenes.
    std::mt19937 rng(20240601);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    auto e = std::make_unique<Engine>();
    auto model = std::make_unique<Engine>();
    for (int slot = 0; slot < 16; ++slot) {
        for (uint32_t& t : e->textures.slots[slot]) {
            // About four texels in ten are the key, so holes are frequent. The others span the
            // full 32 bits, top byte included.
            t = pick(0, 9) < 4 ? kTransparentKey
                               : static_cast<uint32_t>(pick(INT32_MIN, INT32_MAX));
        }
    }
    NoteAllTexelsChanged(e->textures);
    // A random picture underneath shows up pixels wrongly written or wrongly skipped, which a
    // plain colour could hide.
    for (uint32_t& p : e->frame.pixels) p = static_cast<uint32_t>(pick(INT32_MIN, INT32_MAX));
    for (int scene = 0; scene < 100; ++scene) {
        e->world.camera = Camera{pick(0, 2047), pick(0, 2047), pick(0, 511)};
        const int32_t a = fx::WrapAngle(512 - e->world.camera.angle);
        // Sine and cosine are drawn independently and need not form a real rotation. Both sides
        // apply the same arithmetic, so the comparison still holds and covers more depths.
        e->tables.cosineTable[a] = pick(-65536, 65536);
        e->tables.sineTable[a] = pick(-65536, 65536);
        Level& level = e->world.level;
        level.spriteCount = static_cast<uint32_t>(pick(0, kMaxSprites));
        for (uint32_t i = 0; i < level.spriteCount; ++i) {
            // Crowd some sprites close to the camera so that large ones and ties occur.
            const bool near = pick(0, 2) == 0;
            const int32_t x = near ? e->world.camera.x + pick(-150, 150) : pick(0, 2047);
            const int32_t y = near ? e->world.camera.y + pick(-150, 150) : pick(0, 2047);
            const int32_t scale = pick(0, 3) == 0 ? 0 : pick(1, 0x100000);
            // Whatever the work field holds before the pass is overwritten.
            level.sprites[i] = SpriteRecord{
                x, y, static_cast<uint32_t>(pick(0, 40)), scale, pick(INT32_MIN, INT32_MAX), 0};
        }
        // Ties in distance: a sprite on the spot of an earlier one, or mirrored through
        // the camera, so that the sort's stability decides which is drawn on top.
        for (uint32_t i = 1; i < level.spriteCount; ++i) {
            const SpriteRecord& other = level.sprites[pick(0, static_cast<int32_t>(i) - 1)];
            switch (pick(0, 3)) {
            case 0:
                level.sprites[i].x = other.x;
                level.sprites[i].y = other.y;
                break;
            case 1:
                // Mirroring negates the offset and keeps its square: with the camera at 1000, a
                // sprite at 1100 goes to 900, and both are 100 away.
                level.sprites[i].x = 2 * e->world.camera.x - other.x;
                level.sprites[i].y = 2 * e->world.camera.y - other.y;
                break;
            default: break;
            }
        }
        for (int32_t col = 0; col < kScreenWidth; ++col) {
            e->columnDepth.depth[col] = pick(1, 2500);
            // About half the columns have no glass, so a sprite is often split between the two
            // passes.
            e->glassSpan.distance[col] = pick(0, 1) == 0 ? 0 : pick(1, 1500);
        }
        *model = *e; // the picture carries over from the scene before
        // The model was copied once, before both passes, so pass 2 draws over the result of pass 1
        // on both sides. Comparing after each pass tells which one went wrong.
        for (int32_t pass = 1; pass <= 2; ++pass) {
            DrawPass(*e, pass);
            DrawSpritesByDefinition(*model, pass);
            // Compares the pixels byte for byte, so a difference in the top byte fails too.
            ASSERT_EQ(0, std::memcmp(e->frame.pixels, model->frame.pixels, sizeof e->frame.pixels))
                << "scene " << scene << ", pass " << pass;
            for (uint32_t i = 0; i < level.spriteCount; ++i) {
                // The model keeps distances in its sprite records, so they are looked up through
                // its own order, while the pass stores them by place in the order.
                ASSERT_EQ(e->render.spriteDistance[i],
                          static_cast<uint32_t>(
                              model->world.level.sprites[model->render.spriteOrder[i]].distanceSq))
                    << "scene " << scene << ", order entry " << i;
                // Distances that match while the indices differ point to ties being ordered
                // differently.
                ASSERT_EQ(e->render.spriteOrder[i], model->render.spriteOrder[i])
                    << "scene " << scene << ", order entry " << i;
            }
        }
    }
}
