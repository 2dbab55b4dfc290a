// SPDX-License-Identifier: MIT
// The built-in level and the tile accessors it is written through.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "game/running_level.h"

namespace {

// The expected map, one string per row, '.' for code 0.
const char* const kExpectedRows[kMapSize] = {
    "11111111111111111111111111111111", "1...................2..........1",
    "1...................2..........1", "1...................2..........1",
    "1...7..7............2..........1", "1...................2..........1",
    "1...................2..........1", "1...................2..........1",
    "133333333353333333332..........1", "1...................2..........1",
    "1...................2..........1", "1...................2..........1",
    "1....4.........4....2..........1", "1...................2..........1",
    "1..............................1", "1...................2..........1",
    "1...................2..........1", "1...................2..........1",
    "1.......7...7.......2..........1", "1...................2..........1",
    "1...................2..........1", "1...................2..........1",
    "1...................2..........1", "1...................2..........1",
    "1....33533..........2..........1", "1..............................1",
    "1..............................1", "1..............................1",
    "1..............................1", "1..............................1",
    "1..............................1", "11111111111111111111111111111111",
};

// Runs BuildDefaultLevel on an Engine and checks the outcome from several sides: each tile against
// the drawn map, the number of tiles per code, and the walls and doors that shape the rooms. A
// further test fills the engine with other values first, to tell what the call resets from what it
// leaves. The accessor tests do without the built-in level and set up their own tiles or none.
std::unique_ptr<Engine> BuiltIn() {
    auto e = std::make_unique<Engine>();
    BuildDefaultLevel(*e);
    return e;
}

} // namespace

TEST(BuiltinLevel, TilesMatchTheLayout) {
    auto e = BuiltIn();
    for (int32_t r = 0; r < kMapSize; ++r) {
        for (int32_t c = 0; c < kMapSize; ++c) {
            // The drawing is indexed row first, while TileAt takes the column first.
            const char ch = kExpectedRows[r][c];
            const uint32_t expected = ch == '.' ? 0u : static_cast<uint32_t>(ch - '0');
            EXPECT_EQ(TileAt(e->world.level, c, r), expected) << "tile (" << c << ", " << r << ")";
        }
    }
}

TEST(BuiltinLevel, TileCounts) {
    auto e = BuiltIn();
    // Sized for every uint8_t value, so an unexpected code is counted rather than written past the
    // end.
    int32_t counts[256] = {};
    for (uint8_t t : e->world.level.tiles) ++counts[t];
    const struct {
        uint32_t code;
        int32_t count;
    } expected[] = {{0, 847}, {1, 124}, {2, 23}, {3, 22}, {4, 2}, {5, 2}, {7, 4}};
    // Sums the expected counts. As they add up to all 1024 tiles, a map that matches each of them
    // has no room for another code. The 124 of code 1 are the border, 4 * 31.
    int32_t total = 0;
    for (const auto& x : expected) {
        EXPECT_EQ(counts[x.code], x.count) << "code " << x.code;
        total += x.count;
    }
    EXPECT_EQ(total, kTileCount) << "no other codes";
}

TEST(BuiltinLevel, LayoutRules) {
    auto e = BuiltIn();
    const Level& l = e->world.level;
    EXPECT_EQ(TileAt(l, 20, 8), 2u) << "the board wall owns the corner with the divider";
    EXPECT_EQ(TileAt(l, 10, 8), uint32_t{TileDoorClosed}) << "door out of the start room";
    EXPECT_EQ(TileAt(l, 7, 24), uint32_t{TileDoorClosed}) << "door in the short wall";
    EXPECT_EQ(TileAt(l, 20, 14), 0u) << "gap in the board wall";
    EXPECT_EQ(TileAt(l, 20, 25), 0u) << "board wall ends at row 24";
    // The start room, columns 1..19 and rows 1..7, is closed but for the door.
    for (int32_t c = 1; c <= 19; ++c) {
        // Column 10 is the door, which passes because a closed door is solid; an open one would
        // fail here.
        EXPECT_TRUE(IsSolid(TileAt(l, c, 8))) << "divider column " << c;
    }
    // The north and west sides are the map border, which TilesMatchTheLayout covers.
    for (int32_t r = 1; r <= 7; ++r) EXPECT_TRUE(IsSolid(TileAt(l, 20, r))) << "east row " << r;
    // The camera starts at 160, 160, and 160 >> 6 is 2.
    EXPECT_EQ(TileAt(l, 2, 2), 0u) << "start tile";
}

TEST(BuiltinLevel, OtherValuesAndWhatIsLeftAlone) {
    auto e = std::make_unique<Engine>();
    // A reference into the engine, so the checks after the call see the new values.
    Level& l = e->world.level;
    // A level and a running scene to replace.
    std::memset(l.tiles, 9, sizeof(l.tiles));
    l.ceilingColour = 0x123456;
    l.floorColour = 0x654321;
    l.spriteCount = 5;
    // The last record in use under the count of 5. It is given a value so that clearing the
    // records, and not just the count, would show below; the portal and message entries work the
    // same way.
    l.sprites[4].x = 777;
    l.portalCount = 2;
    l.portals[1].tileX = 9;
    l.eventCount = 7;
    l.messageCount = 3;
    l.messages[2].text[0] = 'x';
    l.sceneFlags = 1;
    e->world.camera = {1000, 1200, 300};
    e->world.lastTileIndex = 55;
    e->world.loadErrorFrames = 42;
    // Differs from the Idle and 0 of a new WorldState, so a reset of the level change would be
    // noticed.
    e->world.transitionState = TransitionState::FadingIn;
    e->world.transitionLevel = 7;
    e->scene.active = 1;
    e->scene.autoplayPending = 1;
    e->scene.sceneFade = 9;
    e->scene.captionIndex = 3;

    BuildDefaultLevel(*e);

    EXPECT_EQ(e->world.camera.x, 160);
    EXPECT_EQ(e->world.camera.y, 160);
    EXPECT_EQ(e->world.camera.angle, 0);
    EXPECT_EQ(l.ceilingColour, 0x383838u);
    EXPECT_EQ(l.floorColour, 0x222222u);
    EXPECT_EQ(l.spriteCount, 0u);
    EXPECT_EQ(l.portalCount, 0u);
    EXPECT_EQ(l.eventCount, 0u);
    EXPECT_EQ(l.messageCount, 0u);
    EXPECT_EQ(l.sceneFlags, 0u);
    // Tile indices run from 0 to 1023, so -1 matches none of them.
    EXPECT_EQ(e->world.lastTileIndex, -1) << "not the camera tile StopScene marks";
    EXPECT_EQ(e->scene.active, 0u) << "the scene is stopped";
    EXPECT_EQ(e->scene.autoplayPending, 0u);
    EXPECT_EQ(e->scene.sceneFade, 0u);
    EXPECT_EQ(e->scene.captionIndex, -1);
    // Only the counts are cleared; the level-change state and error countdown stay.
    EXPECT_EQ(l.sprites[4].x, 777);
    EXPECT_EQ(l.portals[1].tileX, 9);
    EXPECT_EQ(l.messages[2].text[0], 'x');
    EXPECT_EQ(e->world.loadErrorFrames, 42);
    EXPECT_EQ(e->world.transitionState, TransitionState::FadingIn);
    EXPECT_EQ(e->world.transitionLevel, 7);
    // The fill above put 9 everywhere, and this tile is empty in the layout, so a builder that
    // only wrote walls would leave the 9 here.
    EXPECT_EQ(TileAt(l, 1, 1), 0u) << "old tiles are cleared";
}

TEST(TileAccessors, OutsideTheMapIsAPlainWall) {
    auto e = std::make_unique<Engine>();
    Level& l = e->world.level;
    std::memset(l.tiles, 0, sizeof(l.tiles));
    // Covers both sides of each axis and the extreme integers. TileAt compares as unsigned, so -1
    // turns into 4294967295 and fails the same test as 32.
    const struct {
        int32_t column;
        int32_t row;
    } outside[] = {{-1, 5}, {32, 0}, {0, 32}, {5, -1}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const auto& p : outside) {
        EXPECT_EQ(TileAt(l, p.column, p.row), 1u) << "TileAt(" << p.column << ", " << p.row << ")";
    }
    EXPECT_EQ(TileAt(l, 2047 >> 6, 0), 0u) << "x = 2047 stands in column 31";
    // The shift rounds down, so a position just left of the map gets column -1. Division by 64
    // would give 0 and read a tile inside the map.
    EXPECT_EQ(TileAt(l, -1 >> 6, 0), 1u) << "x = -1 gives column -1";

    SetTile(l, 31, 31, 0x10A); // low 8 bits only
    EXPECT_EQ(TileAt(l, 31, 31), 0x0Au);
    EXPECT_EQ(l.tiles[31 * 32 + 31], 0x0A);
    SetTile(l, 3, 2, 7);
    EXPECT_EQ(l.tiles[2 * 32 + 3], 7) << "index is row * 32 + column";

    uint8_t before[kTileCount];
    std::memcpy(before, l.tiles, sizeof(before));
    // Without the column check, column 32 of row 3 would hit index 128, tile (0, 4), and column -1
    // index 95, tile (31, 2). Both lie inside the array, so the comparison would catch them.
    SetTile(l, 32, 3, 6);
    SetTile(l, 3, -1, 6);
    SetTile(l, -1, 3, 6);
    SetTile(l, 3, 32, 6);
    EXPECT_EQ(std::memcmp(before, l.tiles, sizeof(before)), 0) << "writes outside change nothing";
}

TEST(TileAccessors, IsSolid) {
    // Goes past 255 so that a code cut to 8 bits would be caught: 256 would turn into 0 and 262
    // into 6, and both would wrongly count as open.
    for (uint32_t code = 0; code < 300; ++code) {
        const uint32_t expected = (code == 0 || code == 6) ? 0u : 1u;
        EXPECT_EQ(IsSolid(code), expected) << "code " << code;
    }
}
