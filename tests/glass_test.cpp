// SPDX-License-Identifier: MIT
// The glass pass: the opaque frame and the blended pane window, the tinted bands and
// their boundaries, the tint held at 255 for bright loaded textures, distance and
// side shading, and the order with the two sprite passes. GlassSpan is filled by
// hand; slot 8 holds textures whose texels the cases choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/glass.h"
#include "render/render.h"
#include "render/shading.h"
#include "render/sprites.h"
#include "render_stages.h"

namespace {

constexpr uint32_t kBackground = 0x406080;
constexpr uint32_t kTint = 0x203040;
constexpr int32_t kColumn = 100;
constexpr int32_t kFaceTop = 56; // a face of height 128 centred on the horizon: v = row - 56

constexpr uint32_t Half(uint32_t p) {
    return fx::HalvePixel(p);
}

// Texel (v, u) names its own coordinates, dim enough that no tint saturates.
constexpr uint32_t PatternTexel(uint32_t v, uint32_t u) {
    return 0x200000u | (v << 8) | u;
}

std::unique_ptr<Engine> MakeEngine() {
    auto e = std::make_unique<Engine>();
    for (uint32_t& p : e->frame.pixels) p = kBackground;
    for (uint32_t v = 0; v < 128; ++v) {
        for (uint32_t u = 0; u < 128; ++u) e->textures.slots[8][v * 128 + u] = PatternTexel(v, u);
    }
    NoteAllTexelsChanged(e->textures);
    return e;
}

void SetGlass(Engine& e, int32_t x, int32_t distance, int32_t top, int32_t bottom, int32_t height,
              int32_t u, int32_t side) {
    GlassSpan& g = e.glassSpan;
    g.distance[x] = distance;
    g.top[x] = top;
    g.bottom[x] = bottom;
    g.height[x] = height;
    g.texColumn[x] = u;
    g.side[x] = side;
}

// A face 128 rows high: texture row v lies at screen row 56 + v.
void SetFace(Engine& e, int32_t x, int32_t u, int32_t distance = 100, int32_t side = 0) {
    SetGlass(e, x, distance, kFaceTop, kFaceTop + 128, 128, u, side);
}

uint32_t Pixel(const Engine& e, int32_t col, int32_t row) {
    return e.frame.pixels[row * kScreenWidth + col];
}

bool OnBand(uint32_t u, uint32_t v) {
    const uint32_t b = (u + v) & 63;
    return b <= 3 || (b >= 24 && b <= 27);
}

} // namespace

TEST(GlassPass, ColumnsWithoutGlassAreUntouched) {
    auto e = MakeEngine();
    // Stale fields from an earlier frame in the neighbours; only distance says "no glass".
    SetGlass(*e, kColumn - 1, 0, 0, 239, 240, 64, 0);
    SetFace(*e, kColumn, 64);
    SetGlass(*e, kColumn + 1, 0, 0, 239, 240, 0, 1);
    DrawGlass(*e);
    for (int32_t row = 0; row < kScreenHeight; ++row) {
        for (int32_t col = 0; col < kScreenWidth; ++col) {
            const bool onFace = col == kColumn && row >= kFaceTop && row <= kFaceTop + 128;
            if (!onFace) {
                ASSERT_EQ(Pixel(*e, col, row), kBackground) << col << "," << row;
            }
        }
    }
    EXPECT_NE(Pixel(*e, kColumn, 120), kBackground);
}

TEST(GlassPass, FrameAndPaneWindow) {
    struct Case {
        const char* name;
        uint32_t u, v;
        bool pane;
    };
    const Case cases[] = {
        {"column 5 is frame", 5, 64, false},
        {"column 6 is pane", 6, 64, true},
        {"column 121 is pane", 121, 64, true},
        {"column 122 is frame", 122, 64, false},
        {"row 5 is frame", 64, 5, false},
        {"row 6 is pane", 64, 6, true},
        {"row 121 is pane", 64, 121, true},
        {"row 122 is frame", 64, 122, false},
        {"frame on a band is not tinted", 5, 123, false},
        {"corner texel", 0, 0, false},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine();
        SetFace(*e, kColumn, static_cast<int32_t>(c.u));
        DrawGlass(*e);
        const uint32_t texel = PatternTexel(c.v, c.u);
        const uint32_t want = c.pane ? Half(kBackground) + Half(texel) : texel;
        EXPECT_EQ(Pixel(*e, kColumn, kFaceTop + static_cast<int32_t>(c.v)), want) << c.name;
    }
    // The last row of the face has run one texture height and samples row 0 again.
    auto e = MakeEngine();
    SetFace(*e, kColumn, 64);
    DrawGlass(*e);
    EXPECT_EQ(Pixel(*e, kColumn, kFaceTop + 128), PatternTexel(0, 64)) << "bottom row wraps";
}

TEST(GlassPass, BandBoundaries) {
    const uint32_t bands[] = {0, 3, 4, 23, 24, 27, 28, 63};
    for (uint32_t b : bands) {
        // u + v = 46 + ((b - 46) mod 64) keeps v inside the pane.
        const uint32_t u = 40;
        const uint32_t v = 6 + ((b - 46) & 63);
        auto e = MakeEngine();
        SetFace(*e, kColumn, static_cast<int32_t>(u));
        DrawGlass(*e);
        const bool tinted = b <= 3 || (b >= 24 && b <= 27);
        const uint32_t want = Half(kBackground) + Half(PatternTexel(v, u)) + (tinted ? kTint : 0);
        EXPECT_EQ(Pixel(*e, kColumn, kFaceTop + static_cast<int32_t>(v)), want)
            << "(u + v) AND 63 = " << b;
    }
}

TEST(GlassPass, BrightTintHoldsEachChannelAt255) {
    struct Case {
        const char* name;
        uint32_t background, texel, want;
    };
    const Case cases[] = {
        {"blue would carry into green", 0x0000FF, 0x0000FF, 0x2030FF},
        {"green would carry into red", 0x00FF00, 0x00FF00, 0x20FF40},
        {"red would carry into the top byte", 0xFF0000, 0xFF0000, 0xFF3040},
        {"white stays white", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {"a sum of exactly 255 is kept", 0xDF0000, 0xE00000, 0xFF3040},
        {"one past 255 is held", 0xE10000, 0xE00000, 0xFF3040},
        {"dim texels are tinted plainly", 0x102030, 0x102030, 0x305070},
    };
    const uint32_t u = 32, v = 32; // (u + v) AND 63 = 0: a band inside the pane
    for (const Case& c : cases) {
        auto e = MakeEngine();
        for (uint32_t& p : e->frame.pixels) p = c.background;
        e->textures.slots[8][v * 128 + u] = c.texel;
        NoteAllTexelsChanged(e->textures);
        SetFace(*e, kColumn, u);
        DrawGlass(*e);
        EXPECT_EQ(Pixel(*e, kColumn, kFaceTop + v), c.want) << c.name;
    }
}

// With the generated glass picture no channel reaches the limit, so the held tint
// gives exactly the plain sum of the packed pixel, even over a white background.
TEST(GlassPass, GeneratedGlassTintIsThePlainSum) {
    for (uint32_t side = 0; side <= 1; ++side) {
        auto e = MakeEngine();
        for (uint32_t& p : e->frame.pixels) p = 0xFFFFFF;
        for (uint32_t r = 0; r < 128; ++r) {
            for (uint32_t c = 0; c < 128; ++c) {
                uint32_t t = 0x403020;
                const uint32_t b = (c + r) & 63;
                if (c < 6 || c >= 122 || r < 6 || r >= 122) {
                    t = 0x606060;
                } else if (b <= 3 || (b >= 24 && b <= 27)) {
                    t = 0x907050;
                }
                e->textures.slots[8][r * 128 + c] = t;
            }
        }
        NoteAllTexelsChanged(e->textures);
        for (int32_t x = 0; x < 128; ++x) SetFace(*e, x, x, 100, static_cast<int32_t>(side));
        DrawGlass(*e);
        for (uint32_t v = 0; v < 128; ++v) {
            for (uint32_t u = 0; u < 128; ++u) {
                uint32_t texel = e->textures.slots[8][v * 128 + u];
                if (side == 1) texel = Half(texel);
                uint32_t want = texel;
                if (u >= 6 && u <= 121 && v >= 6 && v <= 121) {
                    want = Half(0xFFFFFF) + Half(texel) + (OnBand(u, v) ? kTint : 0);
                }
                ASSERT_EQ(Pixel(*e, static_cast<int32_t>(u), kFaceTop + static_cast<int32_t>(v)),
                          want)
                    << "side " << side << ", texel (" << v << ", " << u << ")";
            }
        }
    }
}

TEST(GlassPass, DistanceAndSideShading) {
    struct Case {
        const char* name;
        int32_t distance, side;
        uint32_t (*shade)(uint32_t);
    };
    const Case cases[] = {
        {"depth 349, side 0: as is", 349, 0, [](uint32_t t) { return t; }},
        {"depth 100, side 1: halved", 100, 1, [](uint32_t t) { return Half(t); }},
        {"depth 350, side 0: halved", 350, 0, [](uint32_t t) { return Half(t); }},
        {"depth 699, side 1: halved twice", 699, 1, [](uint32_t t) { return Half(Half(t)); }},
        {"depth 700, side 0: constant", 700, 0, [](uint32_t) { return 0x111111u; }},
        {"depth 900, side 1: constant", 900, 1, [](uint32_t) { return 0x111111u; }},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine();
        SetFace(*e, kColumn, 5, c.distance, c.side);      // frame column
        SetFace(*e, kColumn + 1, 64, c.distance, c.side); // pane column
        DrawGlass(*e);
        const uint32_t v = 70; // (64 + 70) AND 63 = 6: no band
        EXPECT_EQ(Pixel(*e, kColumn, kFaceTop + v), c.shade(PatternTexel(v, 5)))
            << c.name << ": frame";
        EXPECT_EQ(Pixel(*e, kColumn + 1, kFaceTop + v),
                  Half(kBackground) + Half(c.shade(PatternTexel(v, 64))))
            << c.name << ": pane";
    }
}

TEST(GlassPass, FaceTallerThanTheScreen) {
    // Height 480 clipped to rows 0..239: step 0x800000 / 480 = 17476 and the texture
    // position starts at (0 - 120 + 240) * step, texture row 31.
    auto e = MakeEngine();
    SetGlass(*e, kColumn, 40, 0, 239, 480, 0, 0);
    DrawGlass(*e);
    EXPECT_EQ(Pixel(*e, kColumn, 0), PatternTexel(31, 0));
    EXPECT_EQ(Pixel(*e, kColumn, 239), PatternTexel(95, 0));
}

TEST(GlassPass, SpritesBehindShowThroughAndSpritesInFrontCover) {
    auto e = MakeEngine();
    constexpr uint32_t kGlass = 0x204060;
    constexpr uint32_t kRed = 0xC02010;
    constexpr uint32_t kBlue = 0x1020C0;
    for (uint32_t& t : e->textures.slots[8]) t = kGlass;
    for (uint32_t& t : e->textures.slots[3]) t = kRed;
    for (uint32_t& t : e->textures.slots[4]) t = kBlue;
    NoteAllTexelsChanged(e->textures);
    e->world.camera = Camera{1024, 1024, 0};
    e->tables.cosineTable[0] = 65536;
    for (int32_t& d : e->columnDepth.depth) d = 5000;
    // Glass at depth 200 across the whole view; texture column 64, rows 0..239, so
    // screen row 120 samples texture row 63: pane, no band.
    for (int32_t x = 0; x < kScreenWidth; ++x) SetGlass(*e, x, 200, 0, 239, 240, 64, 0);
    Level& level = e->world.level;
    level.sprites[0] = SpriteRecord{1024 + 300, 1024 - 100, 3, 0, 0, 0}; // behind, centre 81
    level.sprites[1] = SpriteRecord{1024 + 100, 1024 + 50, 4, 0, 0, 0};  // in front, centre 279
    level.spriteCount = 2;

    PrepareSprites(*e);
    DrawSprites(*e, SpritePass::BehindGlass);
    DrawGlass(*e);
    DrawSprites(*e, SpritePass::InFrontOfGlass);

    EXPECT_EQ(Pixel(*e, 81, 120), Half(kRed) + Half(kGlass)) << "behind the glass";
    EXPECT_EQ(Pixel(*e, 279, 120), kBlue) << "in front of the glass";
    EXPECT_EQ(Pixel(*e, 160, 120), Half(kBackground) + Half(kGlass)) << "glass alone";
}

namespace {

// The pass as its definition reads, with the held tint written channel by channel.
void DrawGlassByDefinition(Engine& e) {
    const GlassSpan& g = e.glassSpan;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        if (g.distance[x] == 0) continue;
        const uint32_t u = static_cast<uint32_t>(g.texColumn[x]);
        const uint32_t step = 0x800000u / static_cast<uint32_t>(g.height[x]);
        uint32_t pos = static_cast<uint32_t>(g.top[x] - 120 + (g.height[x] >> 1)) * step;
        for (int32_t y = g.top[x]; y <= g.bottom[x]; ++y, pos += step) {
            const uint32_t v = (pos >> 16) & 127;
            uint32_t texel = e.textures.slots[8][v * 128 + u];
            if (g.side[x] == 1) texel = Half(texel);
            texel = ShadeByDistance(texel, g.distance[x]);
            uint32_t& pixel = e.frame.pixels[y * kScreenWidth + x];
            if (u < 6 || u > 121 || v < 6 || v > 121) {
                pixel = texel;
                continue;
            }
            const uint32_t blend = Half(pixel) + Half(texel);
            if (!OnBand(u, v)) {
                pixel = blend;
                continue;
            }
            uint32_t out = 0;
            for (int shift : {0, 8, 16}) {
                const uint32_t add = (kTint >> shift) & 0xFF;
                out |= std::min<uint32_t>(((blend >> shift) & 0xFF) + add, 255) << shift;
            }
            pixel = out;
        }
    }
}

} // namespace

TEST(GlassPass, RandomSpansMatchTheDefinition) {
    std::mt19937 rng(7);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    auto e = std::make_unique<Engine>();
    auto model = std::make_unique<Engine>();
    // A loaded texture of any brightness, top bytes included.
    for (uint32_t& t : e->textures.slots[8]) t = static_cast<uint32_t>(pick(INT32_MIN, INT32_MAX));
    NoteAllTexelsChanged(e->textures);
    for (uint32_t& p : e->frame.pixels) p = static_cast<uint32_t>(pick(INT32_MIN, INT32_MAX));
    // Scenes of three kinds, 100 of each: records as the caster makes them, column by
    // column; the same, in runs of neighbours that share their rows and shading (a face
    // seen head on) with u stepping by any amount; and records of any shape, whose
    // positions wrap past 2^32, repeat the texture many times or step 0.
    for (int scene = 0; scene < 300; ++scene) {
        const int kind = scene / 100;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            if (kind == 2) {
                const int32_t top = pick(0, 239);
                const int32_t roll = pick(0, 3);
                const int32_t height = roll == 0   ? pick(1, 8)
                                       : roll == 1 ? pick(0x800001, INT32_MAX)
                                                   : pick(1, 4000);
                SetGlass(*e, x, pick(0, 3) == 0 ? 0 : pick(1, 1000), top, pick(top, 239), height,
                         pick(0, 127), pick(0, 1));
                continue;
            }
            GlassSpan& g = e->glassSpan;
            if (kind == 1 && x > 0 && pick(0, 7) != 0) {
                // The previous column's face again, further along the texture.
                SetGlass(*e, x, g.distance[x - 1], g.top[x - 1], g.bottom[x - 1], g.height[x - 1],
                         (g.texColumn[x - 1] + pick(-3, 6)) & 127, g.side[x - 1]);
                continue;
            }
            // Heights from sliver to far taller than the screen, as the caster records them.
            const int32_t height = pick(0, 3) == 0 ? pick(241, 4000) : pick(1, 240);
            const int32_t half = height >> 1;
            SetGlass(*e, x, pick(0, 2) == 0 ? 0 : pick(1, 1000), std::max(120 - half, 0),
                     std::min(120 + half, 239), height, pick(0, 127), pick(0, 1));
        }
        *model = *e;
        DrawGlass(*e);
        DrawGlassByDefinition(*model);
        ASSERT_EQ(0, std::memcmp(e->frame.pixels, model->frame.pixels, sizeof e->frame.pixels))
            << "scene " << scene;
    }
}
