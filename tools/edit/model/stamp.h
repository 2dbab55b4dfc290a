// SPDX-License-Identifier: MIT
// Regions of a level lifted out and put down again: a Stamp holds a rectangle of tiles
// with the sprites and portals standing in it (positions relative to its top-left
// corner), its text form in the map's alphabet of the level source (so rows copied from
// a source paste in, and a stamp pastes into a source), its flips and quarter turn, and
// the brush of the pencil. Pure functions on LevelDocument: the editor's commands and
// undo steps are built on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/level_document.h"

struct Stamp {
    int32_t width = 0; // in tiles
    int32_t height = 0;
    std::vector<uint8_t> tiles;        // row by row, width * height codes
    std::vector<SpriteRecord> sprites; // x, y in world units from the stamp's top-left corner
    std::vector<PortalRecord> portals; // tileX, tileY from the stamp's top-left corner; the
                                       // arrival is a place in the destination, kept as is
    bool Empty() const { return width == 0 || height == 0; }
    uint8_t TileAt(int32_t column, int32_t row) const { return tiles[row * width + column]; }
};

// The rectangle between two corners (inclusive, in any order), which must lie in the map:
// its tiles, and the sprites and portals standing on them.
bool CopyStamp(const LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1,
               Stamp& stamp, std::string& error);

// Empties the rectangle's tiles and removes the sprites and portals standing in it (scene
// events through later portals are renumbered, as when a portal is deleted).
bool ClearRegion(LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1,
                 std::string& error);

// Copy, then clear: the region's content moves into the stamp.
bool CutStamp(LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1, Stamp& stamp,
              std::string& error);

// Moves the rectangle's content (inclusive corners, in any order) by (dc, dr) tiles: its
// tiles, and the sprites and portals standing in it, which keep their places in the
// tables (a scene event through a moved portal still goes through it). The tiles left
// behind become empty. Where it lands, the level's tiles are replaced as by a paste, and
// the level's portals there go when a moved portal lands on their tile or their tile no
// longer takes one. Refused (the level unchanged) when the region or where it would land
// reaches outside the map.
bool MoveRegion(LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1, int32_t dc,
                int32_t dr, std::string& error);

// What a paste left out at the map's edges (the caller says so).
struct PasteResult {
    int32_t clippedTiles = 0;
    int32_t clippedSprites = 0;
    int32_t clippedPortals = 0;
};

// Puts the stamp down with its top-left corner on (column, row), which may lie outside
// the map: what falls outside is left out and counted. The tiles replace the level's; a
// portal of the level whose tile becomes one a portal cannot stand on goes, one on a
// tile the stamp brings a portal to is replaced by it. The stamp's sprites and portals
// are added. Refused as a whole (the level unchanged, `error` saying why) when the
// records would not fit the level's tables or its version holds no portals. A portal tile
// a stamp brings without its record (rows from a source) keeps the record of the level
// already on that tile; with none, the checks report it until the author adds one.
bool PasteStamp(LevelDocument& doc, const Stamp& stamp, int32_t column, int32_t row,
                PasteResult& result, std::string& error);

// Mirrors left to right, top to bottom, or turns a quarter turn clockwise (as the map is
// drawn, row 0 at the top); sprites and portal tiles go with their tiles.
Stamp FlipStampX(const Stamp& stamp);
Stamp FlipStampY(const Stamp& stamp);
Stamp RotateStampClockwise(const Stamp& stamp);

// The tiles as map rows of the level source ('.' empty, '1'..'9', 'A'..'F'), each row
// ending in a line feed. A code above 15 (only in broken files) is written '?'.
std::string StampText(const Stamp& stamp);
// Rows in that alphabet ('0' is empty too): blank lines and a '#' comment after a row are
// skipped, blanks around a row ignored, every row as long as the first, at most 32 x 32.
// The stamp has no sprites or portals.
bool ParseStampText(const std::string& text, Stamp& stamp, std::string& error);

// The pencil's and the eraser's square of `size` (1..5) tiles around (column, row), the
// extra row and column of an even size below and to the right, cut at the map's edges.
// Tile indices (row * 32 + column), row by row; empty for a size outside 1..5.
constexpr int32_t kMinBrush = 1;
constexpr int32_t kMaxBrush = 5;
std::vector<int32_t> BrushTiles(int32_t column, int32_t row, int32_t size);
