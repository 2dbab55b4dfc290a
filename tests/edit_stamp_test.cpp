// SPDX-License-Identifier: MIT
// The editor's stamps and brush: what a copy lifts out of a level, what a paste puts down
// (clipped at the edges, refused when the tables are full), the flips and the quarter
// turn with the records going along, the map-row text both ways, and the brush square.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/model/level_edit.h"
#include "edit/model/stamp.h"
#include "edit/model/stamp_clipboard.h"
#include "level_fixture.h"
#include "world/scene_script.h"

namespace {

// An empty 32x32 document (no walls) with rows written as map text from (column, row).
LevelDocument Document(const std::vector<std::string>& rows = {}, int32_t column = 0,
                       int32_t row = 0) {
    LevelDocument d;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            const uint8_t code = ch == '.' ? 0 : ch <= '9' ? ch - '0' : ch - 'A' + 10;
            d.tiles[(row + r) * kMapSize + column + c] = code;
        }
    }
    return d;
}

// The map rows of a rectangle of the document, as StampText would write them.
std::string Rows(const LevelDocument& d, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    Stamp s;
    std::string error;
    EXPECT_TRUE(CopyStamp(d, c0, r0, c1, r1, s, error)) << error;
    return StampText(s);
}

Stamp Parsed(const std::string& text) {
    Stamp s;
    std::string error;
    EXPECT_TRUE(ParseStampText(text, s, error)) << error;
    return s;
}

} // namespace

TEST(EditStamp, CopyLiftsTilesAndTheRecordsStandingOnThem) {
    LevelDocument d = Document({"123", "4A6", "789"}, 10, 20);
    d.sprites.push_back(FixtureSprite(10 * 64 + 32, 20 * 64 + 5, 10)); // in the region
    d.sprites.push_back(FixtureSprite(13 * 64, 20 * 64, 11));          // one column right of it
    d.portals.push_back(FixturePortal(11, 21, "next.dat", 3, 4, 128));
    d.portals.push_back(FixturePortal(9, 21, "else.dat", 3, 4));
    Stamp s;
    std::string error;
    // Corners in either order name the same inclusive rectangle.
    ASSERT_TRUE(CopyStamp(d, 12, 22, 10, 20, s, error)) << error;
    EXPECT_EQ(3, s.width);
    EXPECT_EQ(3, s.height);
    EXPECT_EQ("123\n4A6\n789\n", StampText(s));
    ASSERT_EQ(1u, s.sprites.size());
    EXPECT_EQ(32, s.sprites[0].x);
    EXPECT_EQ(5, s.sprites[0].y);
    ASSERT_EQ(1u, s.portals.size());
    EXPECT_EQ(1, s.portals[0].tileX);
    EXPECT_EQ(1, s.portals[0].tileY);
    EXPECT_EQ(3, s.portals[0].destX); // the arrival is a place in the destination
    EXPECT_EQ(128, s.portals[0].destAngle);

    EXPECT_FALSE(CopyStamp(d, 30, 30, 32, 31, s, error));
    EXPECT_EQ("the region (30, 30)-(32, 31) reaches outside the map; columns and rows run 0..31",
              error);

    // Version 1 stores positions as Fixed16: the stamp holds world units all the same.
    LevelDocument v1 = Document();
    v1.version = 1;
    v1.sprites.push_back(FixtureSprite((2 * 64 + 7) << 16, (3 * 64 + 9) << 16, 10));
    ASSERT_TRUE(CopyStamp(v1, 2, 3, 4, 4, s, error));
    ASSERT_EQ(1u, s.sprites.size());
    EXPECT_EQ(7, s.sprites[0].x);
    EXPECT_EQ(9, s.sprites[0].y);
}

TEST(EditStamp, CutMovesTheRegionIntoTheStampAndPasteBringsItBack) {
    LevelDocument d = Document({"11111", "1...1", "1.A.1", "1...1", "11111"}, 4, 4);
    d.sprites.push_back(FixtureSprite(5 * 64 + 32, 5 * 64 + 32, 10));
    d.sprites.push_back(FixtureSprite(20 * 64, 20 * 64, 12)); // outside: stays
    d.portals.push_back(FixturePortal(1, 1, "a.dat", 2, 2));
    d.portals.push_back(FixturePortal(6, 6, "room.dat", 2, 2));
    d.portals.push_back(FixturePortal(2, 1, "b.dat", 2, 2));
    // A scene that leaves through portal 2 keeps leaving through it once 1 is gone.
    d.events = {FixtureEvent(0, OpPortal, 2), FixtureEvent(1, OpEnd)};
    const LevelDocument before = d;
    Stamp s;
    std::string error;
    ASSERT_TRUE(CutStamp(d, 4, 4, 8, 8, s, error)) << error;
    EXPECT_EQ(".....\n.....\n.....\n.....\n.....\n", Rows(d, 4, 4, 8, 8));
    ASSERT_EQ(1u, d.sprites.size());
    EXPECT_EQ(12u, d.sprites[0].texture);
    ASSERT_EQ(2u, d.portals.size());
    EXPECT_EQ('b', d.portals[1].destName[0]);
    EXPECT_EQ(1u, d.events[0].p1);

    // Pasted 5x5 elsewhere: the same rows, the sprite and the portal moved with them.
    PasteResult result;
    ASSERT_TRUE(PasteStamp(d, s, 20, 2, result, error)) << error;
    EXPECT_EQ("11111\n1...1\n1.A.1\n1...1\n11111\n", Rows(d, 20, 2, 24, 6));
    EXPECT_EQ(0, result.clippedTiles);
    ASSERT_EQ(2u, d.sprites.size());
    EXPECT_EQ(21 * 64 + 32, d.sprites[1].x);
    EXPECT_EQ(3 * 64 + 32, d.sprites[1].y);
    ASSERT_EQ(3u, d.portals.size());
    EXPECT_EQ(22, d.portals[2].tileX);
    EXPECT_EQ(4, d.portals[2].tileY);
    EXPECT_EQ(std::string("room.dat"), d.portals[2].destName);

    // Back where it came from: the tiles and the records as they were (portals renumbered).
    LevelDocument back = d;
    ASSERT_TRUE(ClearRegion(back, 20, 2, 24, 6, error));
    ASSERT_TRUE(PasteStamp(back, s, 4, 4, result, error));
    EXPECT_EQ(std::vector<uint8_t>(before.tiles, before.tiles + kTileCount),
              std::vector<uint8_t>(back.tiles, back.tiles + kTileCount));
    EXPECT_EQ(before.sprites.size(), back.sprites.size());
    EXPECT_EQ(before.portals.size(), back.portals.size());
}

TEST(EditStamp, PasteReplacesTilesAndThePortalsThatCanNoLongerStand) {
    struct Case {
        const char* name;
        const char* stampRows;
        bool stampPortal;     // the stamp brings a portal on its tile (1, 0)
        size_t portalsAfter;  // of the level's one portal on (11, 10) and the stamp's
        const char* destOf11; // the destination of the portal on (11, 10) afterwards
    };
    const Case cases[] = {
        {"a wall over the portal removes it", "111\n", false, 0, nullptr},
        {"an open door keeps it", ".6.\n", false, 1, "old.dat"},
        {"a portal tile without a record keeps it", ".A.\n", false, 1, "old.dat"},
        {"the stamp's own portal replaces it", ".A.\n", true, 1, "new.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDocument d = Document();
        d.tiles[10 * kMapSize + 11] = TilePortal;
        d.portals.push_back(FixturePortal(11, 10, "old.dat", 2, 2));
        Stamp s = Parsed(c.stampRows);
        if (c.stampPortal) s.portals.push_back(FixturePortal(1, 0, "new.dat", 2, 2));
        PasteResult result;
        std::string error;
        ASSERT_TRUE(PasteStamp(d, s, 10, 10, result, error)) << error;
        ASSERT_EQ(c.portalsAfter, d.portals.size());
        if (c.destOf11 != nullptr) {
            EXPECT_EQ(11, d.portals[0].tileX);
            EXPECT_EQ(std::string(c.destOf11), d.portals[0].destName);
        }
    }
}

TEST(EditStamp, PasteClipsAtTheEdgesAndRefusesWhatTheTablesCannotHold) {
    Stamp s = Parsed("12\n34\n");
    s.sprites.push_back(FixtureSprite(96, 32, 10)); // on tile (1, 0)
    s.portals.push_back(FixturePortal(0, 1, "a.dat", 2, 2));
    s.tiles[2] = TilePortal;
    struct Case {
        const char* name;
        int32_t column, row;
        const char* rowsAt3030; // tiles (30..31, 30..31) afterwards
        PasteResult clipped;
        size_t sprites, portals;
    };
    const Case cases[] = {
        {"inside", 30, 30, "12\nA4\n", {0, 0, 0}, 1, 1},
        {"one column past the right edge", 31, 30, ".1\n.A\n", {2, 1, 0}, 0, 1},
        {"above and left of the map", -1, -1, "..\n..\n", {3, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDocument d = Document();
        PasteResult result;
        std::string error;
        ASSERT_TRUE(PasteStamp(d, s, c.column, c.row, result, error)) << error;
        EXPECT_EQ(c.rowsAt3030, Rows(d, 30, 30, 31, 31));
        EXPECT_EQ(c.clipped.clippedTiles, result.clippedTiles);
        EXPECT_EQ(c.clipped.clippedSprites, result.clippedSprites);
        EXPECT_EQ(c.clipped.clippedPortals, result.clippedPortals);
        EXPECT_EQ(c.sprites, d.sprites.size());
        EXPECT_EQ(c.portals, d.portals.size());
    }

    // Full tables: the whole paste is refused and the level left as it was.
    struct Refusal {
        const char* name;
        size_t sprites, portals;
        uint16_t version;
        const char* error;
    };
    const Refusal refusals[] = {
        {"32 sprites", 32, 0, 4,
         "the paste adds 1 sprite, which makes 33, and a level holds at most 32: delete 1 first"},
        {"16 portals", 0, 16, 4,
         "the paste adds 1 portal, which makes 17, and a level holds at most 16: delete 1 first"},
        {"version 1", 0, 0, 1,
         "the paste adds 1 portal, and a version 1 level holds none: raise the version to 2 first"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        LevelDocument d = Document();
        d.version = r.version;
        for (size_t i = 0; i < r.sprites; ++i) d.sprites.push_back(FixtureSprite(100, 100, 10));
        for (size_t i = 0; i < r.portals; ++i) {
            d.portals.push_back(FixturePortal(static_cast<uint8_t>(i), 0, "a.dat", 2, 2));
        }
        const LevelDocument before = d;
        PasteResult result;
        std::string error;
        EXPECT_FALSE(PasteStamp(d, s, 5, 5, result, error));
        EXPECT_EQ(r.error, error);
        EXPECT_TRUE(SameDocument(before, d));
    }
    // With 16 portals on row 6, the stamp's portal replaces the one on (3, 6) and its wall
    // the one on (4, 6): 15, which fit.
    LevelDocument full = Document();
    for (uint8_t i = 0; i < kMaxPortals; ++i)
        full.portals.push_back(FixturePortal(i, 6, "a.dat", 2, 2));
    PasteResult result;
    std::string error;
    EXPECT_TRUE(PasteStamp(full, s, 3, 5, result, error)) << error;
    EXPECT_EQ(15u, full.portals.size());
}

TEST(EditStamp, FlipsAndQuarterTurnsCarryTheRecordsWithTheirTiles) {
    // A 3 x 2 stamp, a sprite at the centre of tile (0, 1), a portal on tile (2, 0).
    Stamp s = Parsed("12A\n456\n");
    s.sprites.push_back(FixtureSprite(32, 64 + 32, 10));
    s.sprites.push_back(FixtureSprite(0, 0, 11)); // on the corner of the stamp
    s.portals.push_back(FixturePortal(2, 0, "a.dat", 7, 8, 64));
    struct Case {
        const char* name;
        Stamp stamp;
        const char* rows;
        int32_t spriteX, spriteY; // the centred sprite
        int32_t cornerX, cornerY; // the corner sprite
        int32_t portalX, portalY;
    };
    const Case cases[] = {
        {"flip x", FlipStampX(s), "A21\n654\n", 160, 96, 191, 0, 0, 0},
        {"flip y", FlipStampY(s), "456\n12A\n", 32, 32, 0, 127, 2, 1},
        {"rotate", RotateStampClockwise(s), "41\n52\n6A\n", 32, 32, 127, 0, 1, 2},
        {"four turns",
         RotateStampClockwise(RotateStampClockwise(RotateStampClockwise(RotateStampClockwise(s)))),
         "12A\n456\n", 32, 96, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rows, StampText(c.stamp));
        ASSERT_EQ(2u, c.stamp.sprites.size());
        EXPECT_EQ(c.spriteX, c.stamp.sprites[0].x);
        EXPECT_EQ(c.spriteY, c.stamp.sprites[0].y);
        EXPECT_EQ(c.cornerX, c.stamp.sprites[1].x);
        EXPECT_EQ(c.cornerY, c.stamp.sprites[1].y);
        ASSERT_EQ(1u, c.stamp.portals.size());
        EXPECT_EQ(c.portalX, c.stamp.portals[0].tileX);
        EXPECT_EQ(c.portalY, c.stamp.portals[0].tileY);
        // The portal still stands on the portal tile, and the arrival is untouched.
        EXPECT_EQ(TilePortal, c.stamp.TileAt(c.portalX, c.portalY));
        EXPECT_EQ(7, c.stamp.portals[0].destX);
        EXPECT_EQ(64, c.stamp.portals[0].destAngle);
        // Every sprite stays on the stamp, on the tile it was moved to.
        for (const SpriteRecord& sp : c.stamp.sprites) {
            EXPECT_LT(sp.x, c.stamp.width * 64);
            EXPECT_LT(sp.y, c.stamp.height * 64);
        }
    }
}

TEST(EditStamp, MapRowsAsTextBothWays) {
    // Rows copied out of a level source: comments, indentation, '0' and CRLF line ends.
    Stamp s = Parsed("\n  1..A   # the hall\r\n  10B5\r\n\n");
    EXPECT_EQ(4, s.width);
    EXPECT_EQ(2, s.height);
    EXPECT_EQ("1..A\n1.B5\n", StampText(s));
    EXPECT_TRUE(s.sprites.empty());

    struct Bad {
        std::string text;
        const char* error;
    };
    const Bad bad[] = {
        {"11\n111\n", "line 2 has 3 tiles, the first row 2; every row of a stamp is as long as "
                      "the first"},
        {"1a\n", "line 1, column 2: 'a' is not a tile of the map; write '.' (empty), 1..9 or A..F"},
        {"1?\n", "line 1, column 2: '?' is not a tile of the map; write '.' (empty), 1..9 or A..F"},
        {"# nothing\n\n", "there are no map rows to paste"},
        {std::string(33, '1').c_str(), "line 1: a stamp is at most 32 tiles wide and 32 high"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        Stamp out;
        std::string error;
        EXPECT_FALSE(ParseStampText(b.text, out, error));
        EXPECT_EQ(b.error, error);
    }
    std::string tall;
    for (int i = 0; i < 33; ++i) tall += "1\n";
    Stamp out;
    std::string error;
    EXPECT_FALSE(ParseStampText(tall, out, error));
    EXPECT_EQ("line 33: a stamp is at most 32 tiles wide and 32 high", error);

    // A code above 15 (a broken file) is written as the source writes it.
    LevelDocument d = Document();
    d.tiles[0] = 16;
    EXPECT_EQ("?.\n", Rows(d, 0, 0, 1, 0));
}

TEST(EditStamp, BrushSquaresAroundTheTileCutAtTheEdges) {
    struct Case {
        int32_t column, row, size;
        std::vector<int32_t> tiles;
    };
    auto at = [](int32_t c, int32_t r) { return r * kMapSize + c; };
    const Case cases[] = {
        {5, 5, 1, {at(5, 5)}},
        {5, 5, 2, {at(5, 5), at(6, 5), at(5, 6), at(6, 6)}},
        {5,
         5,
         3,
         {at(4, 4), at(5, 4), at(6, 4), at(4, 5), at(5, 5), at(6, 5), at(4, 6), at(5, 6),
          at(6, 6)}},
        {0, 0, 3, {at(0, 0), at(1, 0), at(0, 1), at(1, 1)}},
        {31,
         31,
         5,
         {at(29, 29), at(30, 29), at(31, 29), at(29, 30), at(30, 30), at(31, 30), at(29, 31),
          at(30, 31), at(31, 31)}},
        {5, 5, 0, {}},
        {5, 5, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " size " << c.size);
        EXPECT_EQ(c.tiles, BrushTiles(c.column, c.row, c.size));
    }
    EXPECT_EQ(16u, BrushTiles(10, 10, 4).size());
    EXPECT_EQ(25u, BrushTiles(10, 10, 5).size());
    // One paint of a 3 x 3 brush through the editor's own paint changes a 3 x 3 block.
    LevelEdit edit(Document());
    ASSERT_TRUE(edit.PaintTiles(BrushTiles(8, 8, 3), 2, "paint"));
    EXPECT_EQ(".....\n.222.\n.222.\n.222.\n.....\n", Rows(edit.doc(), 6, 6, 10, 10));
}

TEST(EditStamp, RegionMovesWithItsRecordsWhichKeepTheirPairing) {
    // A 3 x 3 room on (4..6, 4..6) with a portal in its middle, its sprite, and a portal of
    // the level on (11, 4) where the room's top wall will land.
    LevelDocument d = Document({"111", "1A1", "111"}, 4, 4);
    d.portals.push_back(FixturePortal(11, 4, "under.dat", 2, 2)); // hidden, on floor
    d.portals.push_back(FixturePortal(5, 5, "room.dat", 2, 2));
    d.portals.push_back(FixturePortal(20, 20, "far.dat", 2, 2));
    d.tiles[20 * kMapSize + 20] = TilePortal;
    d.sprites.push_back(FixtureSprite(5 * 64 + 10, 6 * 64 + 20, 10));  // on (5, 6)
    d.sprites.push_back(FixtureSprite(11 * 64 + 32, 5 * 64 + 32, 11)); // where the room lands
    d.events = {FixtureEvent(0, OpPortal, 1), FixtureEvent(5, OpPortal, 2), FixtureEvent(9, OpEnd)};
    const LevelDocument before = d;

    LevelEdit edit(d);
    std::string error;
    ASSERT_TRUE(edit.Apply("move selection", [&](LevelDocument& doc) {
        return MoveRegion(doc, 6, 6, 4, 4, 6, 0, error); // corners in either order
    })) << error;
    const LevelDocument& after = edit.doc();
    EXPECT_EQ("...111\n...1A1\n...111\n", Rows(after, 7, 4, 12, 6));
    EXPECT_EQ("......\n", Rows(after, 4, 4, 9, 4)); // left empty behind
    // The portal under the wall went; the room's portal is the same record, on its tile,
    // and the scene still leaves through it and through the far one.
    ASSERT_EQ(2u, after.portals.size());
    EXPECT_EQ(std::string("room.dat"), after.portals[0].destName);
    EXPECT_EQ(11, after.portals[0].tileX);
    EXPECT_EQ(5, after.portals[0].tileY);
    EXPECT_EQ(TilePortal, after.tiles[5 * kMapSize + 11]);
    EXPECT_EQ(0u, after.events[0].p1);
    EXPECT_EQ(1u, after.events[1].p1);
    EXPECT_EQ(std::string("far.dat"), after.portals[1].destName);
    // The room's sprite went along in its place in the table; the one it landed on stays.
    ASSERT_EQ(2u, after.sprites.size());
    EXPECT_EQ(11 * 64 + 10, after.sprites[0].x);
    EXPECT_EQ(6 * 64 + 20, after.sprites[0].y);
    EXPECT_EQ(11 * 64 + 32, after.sprites[1].x);

    // One undo step, both ways.
    EXPECT_EQ(1u, edit.undoCount());
    EXPECT_EQ("move selection", edit.undoName());
    const LevelDocument moved = after;
    ASSERT_TRUE(edit.Undo());
    EXPECT_TRUE(SameDocument(before, edit.doc()));
    ASSERT_TRUE(edit.Redo());
    EXPECT_TRUE(SameDocument(moved, edit.doc()));

    // Version 1 keeps sprite positions as Fixed16: they move as world units all the same.
    LevelDocument v1 = Document({"1"}, 2, 2);
    v1.version = 1;
    v1.sprites.push_back(FixtureSprite((2 * 64 + 7) << 16, (2 * 64 + 9) << 16, 10));
    ASSERT_TRUE(MoveRegion(v1, 2, 2, 2, 2, 1, 3, error)) << error;
    EXPECT_EQ((3 * 64 + 7) << 16, v1.sprites[0].x);
    EXPECT_EQ((5 * 64 + 9) << 16, v1.sprites[0].y);
}

TEST(EditStamp, RegionMovesOntoItselfAndNeverOffTheMap) {
    struct Case {
        const char* name;
        int32_t dc, dr;
        const char* rows; // tiles (3..7, 3..7) afterwards; nullptr: refused
        const char* error;
    };
    // The 2 x 2 block "12/34" on (4..5, 4..5).
    const Case cases[] = {
        {"one down and right, overlapping", 1, 1, ".....\n.....\n..12.\n..34.\n.....\n", ""},
        {"one up and left, overlapping", -1, -1, "12...\n34...\n.....\n.....\n.....\n", ""},
        {"not at all", 0, 0, ".....\n.12..\n.34..\n.....\n.....\n", ""},
        {"past the right edge", 27, 0, nullptr,
         "moved by (27, 0), the region (4, 4)-(5, 5) would reach outside the map"},
        {"past the top edge", 0, -5, nullptr,
         "moved by (0, -5), the region (4, 4)-(5, 5) would reach outside the map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDocument d = Document({"12", "34"}, 4, 4);
        const LevelDocument before = d;
        std::string error;
        const bool moved = MoveRegion(d, 4, 4, 5, 5, c.dc, c.dr, error);
        EXPECT_EQ(c.rows != nullptr, moved);
        EXPECT_EQ(c.error, error);
        if (c.rows != nullptr) {
            EXPECT_EQ(c.rows, Rows(d, 3, 3, 7, 7));
        } else {
            EXPECT_TRUE(SameDocument(before, d));
        }
    }
}

TEST(EditStamp, PasteTakesTheEditorsOwnStampOrRowsAnotherProgramCopied) {
    Stamp own = Parsed("1A\n");
    own.sprites.push_back(FixtureSprite(32, 32, 10));
    own.portals.push_back(FixturePortal(1, 0, "a.dat", 2, 2));
    StampClipboard clipboard;
    EXPECT_EQ("1A\n", KeepStamp(clipboard, own));
    const StampClipboard none;
    struct Case {
        const char* name;
        const StampClipboard* clipboard;
        std::string systemText;
        const char* rows; // of the stamp pasted; nullptr: refused with `error`
        size_t records;   // its sprites and portals
        const char* error;
    };
    const Case cases[] = {
        {"the rows the editor put there", &clipboard, "1A\n", "1A\n", 2, ""},
        {"the same rows with CR LF line ends", &clipboard, "1A\r\n", "1A\n", 2, ""},
        {"no text at all", &clipboard, "", "1A\n", 2, ""},
        {"rows from a source file", &clipboard, "  2..3  # hall\n  2..3\n", "2..3\n2..3\n", 0, ""},
        {"rows with nothing of the editor's", &none, "45\n", "45\n", 0, ""},
        {"ragged rows", &clipboard, "11\n1\n", nullptr, 0,
         "the clipboard's text is not map rows: line 2 has 1 tiles, the first row 2; every row "
         "of a stamp is as long as the first"},
        {"ordinary text", &clipboard, "see you", nullptr, 0,
         "the clipboard's text is not map rows: line 1, column 1: 's' is not a tile of the map; "
         "write '.' (empty), 1..9 or A..F"},
        {"wider than the map", &clipboard, std::string(33, '1'), nullptr, 0,
         "the clipboard's text is not map rows: line 1: a stamp is at most 32 tiles wide and 32 "
         "high"},
        {"nothing anywhere", &none, "", nullptr, 0,
         "the clipboard is empty: select a region and copy it first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stamp stamp;
        PasteSource source = PasteSource::Editor;
        std::string error;
        const bool ok = StampToPaste(*c.clipboard, c.systemText, stamp, source, error);
        ASSERT_EQ(c.rows != nullptr, ok);
        EXPECT_EQ(c.error, error);
        if (!ok) continue;
        EXPECT_EQ(c.rows, StampText(stamp));
        EXPECT_EQ(c.records, stamp.sprites.size() + stamp.portals.size());
        EXPECT_EQ(c.records > 0 ? PasteSource::Editor : PasteSource::Text, source);
    }
}
