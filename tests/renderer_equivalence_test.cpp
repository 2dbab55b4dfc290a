// SPDX-License-Identifier: MIT
// The program's renderer against the reference renderer: on the demo levels, the
// built-in level and thousands of random levels, textures and poses, the picture,
// the column depths, the glass record and the sprites' distances must be equal bit
// for bit, and the level's records are left as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "../bench/render_views.h"
#include "engine/engine.h"
#include "engine_fixture.h"
#include "game/running_level.h"
#include "reference/reference_renderer.h"
#include "render/render.h"
#include "world/texture_pack.h"
#include "world/textures.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int32_t kRandomLevels = 30; // the sanitizers make every frame ten times dearer
#else
constexpr int32_t kRandomLevels = 200;
#endif
constexpr int32_t kPosesPerLevel = 16;

// Two engines that start equal; one draws with the program's renderer, the other
// with the reference. Since each pose leaves both alike, they stay comparable
// without being copied again.
struct Pair {
    std::unique_ptr<Engine> fast = MakeEngine();
    std::unique_ptr<Engine> reference = std::make_unique<Engine>();

    void Sync() { *reference = *fast; }

    // Renders the pose with both and reports the first difference.
    ::testing::AssertionResult Render(const Camera& camera) {
        fast->world.camera = camera;
        reference->world.camera = camera;
        SpriteRecord sprites[kMaxSprites];
        std::memcpy(sprites, fast->world.level.sprites, sizeof sprites);
        RenderView(*fast);
        reference::RenderView(*reference);
        const Engine& a = *fast;
        const Engine& b = *reference;
        for (int32_t i = 0; i < kScreenPixels; ++i) {
            if (a.frame.pixels[i] != b.frame.pixels[i]) {
                return ::testing::AssertionFailure()
                       << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is "
                       << std::hex << a.frame.pixels[i] << ", the reference draws "
                       << b.frame.pixels[i];
            }
        }
        if (std::memcmp(&a.columnDepth, &b.columnDepth, sizeof a.columnDepth) != 0) {
            return ::testing::AssertionFailure() << "column depths differ";
        }
        if (std::memcmp(&a.glassSpan, &b.glassSpan, sizeof a.glassSpan) != 0) {
            return ::testing::AssertionFailure() << "glass records differ";
        }
        // The reference writes each sprite's squared distance into its record; the
        // renderer keeps them in its scratch, by draw order, and leaves the level alone.
        for (uint32_t n = 0; n < a.render.spriteCount; ++n) {
            const SpriteRecord& s = b.world.level.sprites[a.render.spriteOrder[n]];
            if (a.render.spriteDistance[n] != static_cast<uint32_t>(s.distanceSq)) {
                return ::testing::AssertionFailure() << "sprite distances differ";
            }
        }
        if (std::memcmp(a.world.level.sprites, sprites, sizeof sprites) != 0) {
            return ::testing::AssertionFailure() << "the renderer wrote into the sprite records";
        }
        return ::testing::AssertionSuccess();
    }
};

std::string PoseName(const Camera& c) {
    return "pose (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
           std::to_string(c.angle) + ")";
}

// Every angle at the start pose, then a pose in every open cell: on its corner, on an
// edge or at its centre.
void CompareAcrossTheLevel(Pair& pair, const char* name) {
    const Camera start = pair.fast->world.camera;
    for (int32_t angle = 0; angle < kAngles; ++angle) {
        const Camera c{start.x, start.y, angle};
        ASSERT_TRUE(pair.Render(c)) << name << ", " << PoseName(c);
    }
    const Level& level = pair.fast->world.level;
    int32_t n = 0;
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t col = 0; col < kMapSize; ++col) {
            if (IsSolid(TileAt(level, col, row)) != 0) continue;
            // The cell's corner, its edges or its centre, in turn, each looking another way.
            const int32_t x0 = col * kTileUnits, y0 = row * kTileUnits;
            const Camera poses[] = {{x0, y0, (n * 37) & 511},
                                    {x0 + 32, y0, (n * 53 + 128) & 511},
                                    {x0, y0 + 32, (n * 71 + 256) & 511},
                                    {x0 + 32, y0 + 32, (n * 97 + 384) & 511}};
            const Camera& c = poses[n % 4];
            ++n;
            ASSERT_TRUE(pair.Render(c)) << name << ", " << PoseName(c);
        }
    }
}

} // namespace

TEST(RendererEquivalence, BuiltInLevel) {
    Pair pair;
    BuildDefaultLevel(*pair.fast);
    pair.Sync();
    CompareAcrossTheLevel(pair, "built-in level");
}

TEST(RendererEquivalence, TexelsChangedByTheLoadersReachTheNextFrame) {
    // A texture pack over the generated textures, then the generated textures again:
    // each frame after shows the bank's texels, with no call between the change and
    // the frame. The walls (slot 1), the glass (slot 8) and a sprite (slot 10) are in
    // view of the crowded fixture.
    Pair pair;
    pair.fast = views::MakeViewEngine(views::View::Crowded);
    pair.Sync();
    Engine& e = *pair.fast;
    ASSERT_TRUE(pair.Render(e.world.camera));
    const auto generated = std::make_unique<Framebuffer>(e.frame);

    auto pack = std::make_unique<uint32_t[][kTexelsPerTexture]>(kTextureSlots);
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
            pack[s][i] = i % 3 == 0 ? kTransparentKey : 0x102030u * static_cast<uint32_t>(s + 1);
        }
    }
    ApplyTexturePack(
        *reinterpret_cast<const uint32_t(*)[kTextureSlots][kTexelsPerTexture]>(pack.get()),
        kTextureSlots, e.textures);
    pair.reference->textures = e.textures;
    ASSERT_TRUE(pair.Render(e.world.camera)) << "after the texture pack";
    EXPECT_NE(std::memcmp(generated->pixels, e.frame.pixels, sizeof e.frame.pixels), 0)
        << "the pack's texels are not in the frame";

    GenerateTextures(e.textures);
    pair.reference->textures = e.textures;
    ASSERT_TRUE(pair.Render(e.world.camera)) << "after generating the textures again";
    EXPECT_EQ(std::memcmp(generated->pixels, e.frame.pixels, sizeof e.frame.pixels), 0);
}

TEST(RendererEquivalence, WallsFaceOnUpClose) {
    // Looking straight along an axis, or an angle step or two off it, from inside a
    // cell: the walls ahead fill the screen, many columns share their row walk and are
    // drawn row by row, and the groups break where the heights change.
    Pair pair;
    BuildDefaultLevel(*pair.fast);
    pair.Sync();
    const Level& level = pair.fast->world.level;
    const int32_t offsets[] = {1, 8, 31, 32, 56, 63};
    const int32_t turns[] = {0, 0, 1, -1, 2};
    int32_t n = 0;
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t col = 0; col < kMapSize; ++col) {
            if (IsSolid(TileAt(level, col, row)) != 0) continue;
            for (int32_t direction = 0; direction < 4; ++direction, ++n) {
                const int32_t along = offsets[n % 6];
                const int32_t across = offsets[(n / 6) % 6];
                const int32_t angle = (direction * 128 + turns[n % 5]) & 511;
                const Camera c{col * kTileUnits + (direction % 2 == 0 ? along : across),
                               row * kTileUnits + (direction % 2 == 0 ? across : along), angle};
                ASSERT_TRUE(pair.Render(c)) << PoseName(c);
            }
        }
    }
}

TEST(RendererEquivalence, BenchmarkViews) {
    // The views the renderer is measured on, the two oblique ones among them: there every
    // column is a tall slice with its own position and step. Each also by column walks
    // alone, as a processor without vector gathers draws it.
    using views::View;
    for (const View view : {View::StartPose, View::OpenRoom, View::FacingWall, View::Crowded,
                            View::CloseOblique, View::MidOblique}) {
        for (const bool columnWalksOnly : {false, true}) {
            Pair pair;
            pair.fast = views::MakeViewEngine(view);
            pair.fast->render.columnWalksOnly = columnWalksOnly;
            pair.Sync();
            ASSERT_TRUE(pair.Render(pair.fast->world.camera))
                << "view " << static_cast<int>(view) << (columnWalksOnly ? ", column walks" : "");
        }
    }
}

// A pose close to the west face of a solid cell that has an open cell west of it,
// turned off the face by up to two thirds of a quarter turn either way; the camera
// stays where it is when the level has no such face.
Camera ObliquePose(const Level& level, Camera c, std::mt19937& rng) {
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const int32_t first = pick(0, kTileCount - 1);
    for (int32_t k = 0; k < kTileCount; ++k) {
        const int32_t cell = (first + k) % kTileCount;
        const int32_t col = cell % kMapSize, row = cell / kMapSize;
        if (col == 0 || IsSolid(TileAt(level, col, row)) == 0 ||
            IsSolid(TileAt(level, col - 1, row)) != 0) {
            continue;
        }
        const int32_t turn = pick(4, 85);
        return Camera{col * kTileUnits - pick(1, 100), row * kTileUnits + pick(0, 63),
                      pick(0, 1) == 0 ? turn : kAngles - turn};
    }
    return c;
}

TEST(RendererEquivalence, DemoLevels) {
    // The demo levels are in assets/ at the repository's root.
    const fs::path root = fs::path(TARUK_SOURCE_DIR);
    const fs::path before = fs::current_path();
    fs::current_path(root);
    for (const char* name : {"assets\\map.dat", "assets\\gallery.dat"}) {
        Pair pair;
        ASSERT_EQ(LoadLevel(*pair.fast, name, kUseStartPose, 0, 0), 1u) << name;
        pair.Sync();
        CompareAcrossTheLevel(pair, name);
        if (HasFatalFailure()) break;
    }
    fs::current_path(before);
}

TEST(RendererEquivalence, RandomLevelsTexturesAndPoses) {
    std::mt19937 rng(20261221);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    auto any = [&] { return static_cast<uint32_t>(pick(INT32_MIN, INT32_MAX)); };
    Pair pair;
    for (int32_t levelIndex = 0; levelIndex < kRandomLevels; ++levelIndex) {
        Engine& e = *pair.fast;
        Level& level = e.world.level;
        // Every other level by column walks alone, as a processor without gathers draws.
        e.render.columnWalksOnly = levelIndex % 2 == 1;
        // Open levels, crowded ones and everything between; every code appears, the
        // meaningful ones often.
        const int32_t openness = pick(0, 10);
        for (uint8_t& t : level.tiles) {
            const int32_t roll = pick(0, 19);
            if (roll < openness + 6)
                t = TileEmpty;
            else if (roll < 16)
                t = static_cast<uint8_t>(pick(0, 1) ? TileGlass : TileDoorOpen);
            else if (roll < 18)
                t = static_cast<uint8_t>(pick(1, 15));
            else
                t = static_cast<uint8_t>(pick(0, 255));
        }
        level.ceilingColour = any();
        level.floorColour = any();

        // Generated textures, or a pack of any texels (top bytes and the key included).
        GenerateTextures(e.textures);
        if (pick(0, 2) == 0) {
            const int32_t slots = pick(1, kTextureSlots);
            for (int32_t s = 0; s < slots; ++s) {
                // Plain pictures, pictures speckled with the key, and sprite-like ones:
                // an opaque span of any width in each row (none in some), holes inside.
                const int32_t kind = pick(0, 2);
                for (int32_t v = 0; v < kTextureSize; ++v) {
                    const int32_t a = pick(0, 140), b = pick(0, 127);
                    for (int32_t u = 0; u < kTextureSize; ++u) {
                        const bool key = kind == 1   ? pick(0, 3) == 0
                                         : kind == 2 ? u < a || u > b || pick(0, 15) == 0
                                                     : false;
                        e.textures.slots[s][v * kTextureSize + u] = key ? kTransparentKey : any();
                    }
                }
            }
            NoteAllTexelsChanged(e.textures);
        }

        level.spriteCount = static_cast<uint32_t>(pick(0, kMaxSprites));
        for (uint32_t i = 0; i < level.spriteCount; ++i) {
            const int32_t roll = pick(0, 9);
            const int32_t scale = roll < 3    ? 0
                                  : roll < 8  ? pick(1, 0x100000)
                                  : roll == 8 ? pick(-0x10000, 0)
                                              : static_cast<int32_t>(any());
            level.sprites[i] = SpriteRecord{
                pick(0, 2047), pick(0, 2047), any(), scale, static_cast<int32_t>(any()), any()};
        }
        pair.Sync();

        for (int32_t p = 0; p < kPosesPerLevel; ++p) {
            Camera c{pick(0, 2047), pick(0, 2047), pick(0, 511)};
            switch (pick(0, 5)) {
            case 0: c.x &= ~63; break;             // on a vertical grid line
            case 1: c.y &= ~63; break;             // on a horizontal one
            case 2: c.x &= ~63, c.y &= ~63; break; // on a corner
            case 3: c.x = (c.x & ~63) + 63; break; // one unit short of a line
            case 4: c.x = pick(-300, 2400), c.y = pick(-300, 2400); break; // off the map too
            default: break;
            }
            // Sprites near the camera, where they are large and cross the glass.
            if (level.spriteCount > 0 && pick(0, 1) == 0) {
                SpriteRecord& s =
                    level.sprites[pick(0, static_cast<int32_t>(level.spriteCount) - 1)];
                s.x = c.x + pick(-100, 100);
                s.y = c.y + pick(-100, 100);
                pair.reference->world.level.sprites[&s - level.sprites] = s;
            }
            ASSERT_TRUE(pair.Render(c)) << "level " << levelIndex << ", " << PoseName(c);
        }
        // A wall seen at a slant from close by: tall slices, each with its own step.
        const Camera oblique = ObliquePose(level, Camera{}, rng);
        ASSERT_TRUE(pair.Render(oblique)) << "level " << levelIndex << ", " << PoseName(oblique);
        // A door opened or closed between frames is seen by the next one.
        const int32_t cell = pick(0, kTileCount - 1);
        level.tiles[cell] = level.tiles[cell] == TileDoorOpen ? TileDoorClosed : TileDoorOpen;
        pair.reference->world.level.tiles[cell] = level.tiles[cell];
        const Camera c{pick(0, 2047), pick(0, 2047), pick(0, 511)};
        ASSERT_TRUE(pair.Render(c)) << "level " << levelIndex << " after a door, " << PoseName(c);
    }
}

TEST(RendererEquivalence, SpritesOnTheEdgesOfWallsGlassAndScreen) {
    // A walled room seen along +x, with a glass pane across part of the view. Each
    // sprite sits exactly at a column's wall or glass depth, or one unit either side
    // of it, or on a screen edge, at scales from a point to far beyond the screen.
    Pair pair;
    Engine& e = *pair.fast;
    Level& level = e.world.level;
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t col = 0; col < kMapSize; ++col) {
            const bool border = row == 0 || col == 0 || row == kMapSize - 1 || col == kMapSize - 1;
            const bool glass = col == 12 && row >= 12 && row <= 17;
            level.tiles[row * kMapSize + col] = static_cast<uint8_t>(border  ? 1
                                                                     : glass ? TileGlass
                                                                             : TileEmpty);
        }
    }
    level.tiles[16 * kMapSize + 20] = 3; // a pillar whose edges cut sprites into runs
    // Slot 10: key-only rows at the top, a solid run in the middle rows, holes below
    // and a single texel in the last row; slot 13 stays all key.
    uint32_t* texels = e.textures.slots[10];
    for (int32_t v = 0; v < kTextureSize; ++v) {
        for (int32_t u = 0; u < kTextureSize; ++u) {
            const bool opaque = v < 10    ? false
                                : v < 64  ? u >= 40 && u <= 80
                                : v < 127 ? u >= 30 && u <= 90 && (u + v) % 7 != 0
                                          : u == 127;
            texels[v * kTextureSize + u] =
                opaque ? 0x804020u + static_cast<uint32_t>(u) : kTransparentKey;
        }
    }
    NoteAllTexelsChanged(e.textures);
    const Camera start{2 * kTileUnits + 32, 16 * kTileUnits + 32, 0};
    pair.Sync();
    ASSERT_TRUE(pair.Render(start));

    // With the view along +x a sprite's depth is its x offset and its lateral offset
    // its y offset; this puts its centre on the given screen column. One sprite a
    // frame, so no nearer one covers what it shows: at a column's wall or glass
    // depth, or one unit nearer or farther, on columns across the screen and past
    // its edges, at scales from a point to far beyond the screen.
    const int32_t scales[] = {0, 1, 0x100, 0x4000, 0x10000, 0x28000, 0x100000, 0x7FFFFFFF, -5};
    const int32_t columns[] = {0, 3, 60, 100, 150, 160, 170, 220, 300, 319, -12, 335};
    const uint32_t slots[] = {10, 11, 10, 13};
    const ColumnDepth walls = e.columnDepth;
    const GlassSpan glass = e.glassSpan;
    int32_t atWall = 0, atGlass = 0, n = 0;
    for (const int32_t col : columns) {
        const int32_t seen = col < 0 ? 0 : col >= kScreenWidth ? kScreenWidth - 1 : col;
        for (const int32_t edge : {walls.depth[seen], glass.distance[seen]}) {
            if (edge == 0) continue; // no glass in this column
            for (int32_t offset = -1; offset <= 1; ++offset) {
                for (const int32_t scale : scales) {
                    const int32_t depth = edge + offset;
                    const int32_t lateral = (col - kCentreColumn) * depth / kFocalPixels;
                    level.sprites[0] = SpriteRecord{
                        start.x + depth, start.y + lateral, slots[n++ % 4], scale, 0, 0};
                    level.spriteCount = 1;
                    pair.Sync();
                    ASSERT_TRUE(pair.Render(start))
                        << "column " << col << ", depth " << depth << ", scale " << scale;
                    const ProjectedSprite& p = e.render.sprites[0];
                    if (!p.drawn || offset != 0) continue;
                    atWall += p.depth == walls.depth[seen] ? 1 : 0;
                    atGlass += p.depth == glass.distance[seen] ? 1 : 0;
                }
            }
        }
    }
    // The scene reaches what it is built for: sprites at exactly a wall's depth and
    // exactly a pane's.
    EXPECT_GT(atWall, 20);
    EXPECT_GT(atGlass, 10);

    // Then many at once, overlapping, drawn far to near, in both passes.
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxSprites); ++i) {
        const int32_t col = columns[i % 12];
        const int32_t seen = col < 0 ? 0 : col >= kScreenWidth ? kScreenWidth - 1 : col;
        const int32_t edge =
            glass.distance[seen] != 0 && i % 2 == 0 ? glass.distance[seen] : walls.depth[seen];
        const int32_t depth = edge + static_cast<int32_t>(i / 12) - 1;
        const int32_t lateral = (col - kCentreColumn) * depth / kFocalPixels;
        level.sprites[i] = SpriteRecord{
            start.x + depth, start.y + lateral, slots[i % 4], i % 2 == 0 ? 0 : 0x18000, 0, 0};
    }
    level.spriteCount = kMaxSprites;
    pair.Sync();
    ASSERT_TRUE(pair.Render(start));
    int32_t behind = 0, inFront = 0;
    for (uint32_t k = 0; k < e.render.spriteCount; ++k) {
        behind += e.render.spriteRunCount[k][0];
        inFront += e.render.spriteRunCount[k][1];
    }
    EXPECT_GT(behind, 0) << "sprites drawn before the glass";
    EXPECT_GT(inFront, 0) << "sprites drawn over the glass";

    // Then the same sprites from a little to either side and turned a step.
    for (const Camera& c : {Camera{start.x + 1, start.y, 0}, Camera{start.x, start.y - 1, 0},
                            Camera{start.x, start.y, 1}, Camera{start.x, start.y, kAngles - 1},
                            Camera{start.x + 40, start.y + 9, 3}}) {
        ASSERT_TRUE(pair.Render(c)) << PoseName(c);
    }
}
