// SPDX-License-Identifier: MIT
// Stamps: copy, clear, paste, the transforms and the text form, and the brush square.
// Positions inside a stamp are world units from its corner; version-1 levels store
// sprite positions as Fixed16 and are converted on the way in and out.
#include "stamp.h"

#include "portal_records.h"

#include <algorithm>

#include "common/level_text_shared.h"
#include "common/printable.h"
#include "world/level_file.h"
#include "world/scene_script.h"

namespace {

using level_text::Format;

// Shifting right by this gives world units and drops the fraction; shifting left brings a position
// back with a zero fraction. World position 100 is stored as 6553600.
constexpr int32_t kVersion1Shift = 16; // version 1 stores sprite positions as Fixed16
constexpr char kEmptyChar = '.';
// Written for a tile code above 15. TileValue has no value for it, so text holding one is refused
// by ParseStampText instead of being read back as some tile.
constexpr char kUnknownChar = '?';

// A rectangle of tiles with both corners included: a single tile has c0 == c1 and r0 == r1, and
// the width is c1 - c0 + 1. Holds relies on c0 <= c1 and r0 <= r1, which MakeRegion sets up.
struct Region {
    int32_t c0 = 0;
    int32_t r0 = 0;
    int32_t c1 = 0;
    int32_t r1 = 0;
    bool Holds(int32_t column, int32_t row) const {
        return column >= c0 && column <= c1 && row >= r0 && row <= r1;
    }
};

bool InMap(int32_t column, int32_t row) {
    return column >= 0 && column < kMapSize && row >= 0 && row < kMapSize;
}

bool MakeRegion(int32_t c0, int32_t r0, int32_t c1, int32_t r1, Region& region,
                std::string& error) {
    // The corners may come in any order: (5, 2)-(3, 7) becomes columns 3..5 and rows 2..7. Once
    // they are sorted, testing two opposite corners proves the whole rectangle to be inside the
    // map. The error text keeps the corners as the caller gave them.
    region = {std::min(c0, c1), std::min(r0, r1), std::max(c0, c1), std::max(r0, r1)};
    if (InMap(region.c0, region.r0) && InMap(region.c1, region.r1)) return true;
    error = Format("the region (%d, %d)-(%d, %d) reaches outside the map; columns and rows run "
                   "0..%d",
                   c0, r0, c1, r1, kMapSize - 1);
    return false;
}

int32_t WorldPosition(const LevelDocument& doc, int32_t stored) {
    return doc.version == 1 ? stored >> kVersion1Shift : stored;
}

// The inverse of WorldPosition for whole world units. The shift is done on an unsigned value so
// that a negative position is moved bit by bit like any other.
int32_t StoredPosition(const LevelDocument& doc, int32_t world) {
    return doc.version == 1 ? static_cast<int32_t>(static_cast<uint32_t>(world) << kVersion1Shift)
                            : world;
}

int32_t TileOf(int32_t position) {
    // The shift rounds down where a division would round towards zero: position -1 gives tile -1,
    // which InMap rejects, while -1 / 64 would give tile 0 and keep a sprite that lies left of the
    // map.
    return position >> 6; // 64 world units a tile
}

// The mirror of a position across a stamp `extent` world units wide. Tile centres map to
// tile centres; the one position on the near edge stays inside the stamp.
int32_t Mirror(int32_t position, int32_t extent) {
    // In a stamp 3 tiles wide (192 units), 32 goes to 160, from the centre of column 0 to that of
    // column 2. Position 0 would go to 192, which is already the next tile, so it is held at 191.
    return std::min(extent - position, extent - 1);
}

// The tile code a character of the text form stands for, or -1 when it stands for none. Both '.'
// and '0' mean 0; lower-case letters are not taken.
int TileValue(char c) {
    if (c == kEmptyChar || c == '0') return 0;
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cuts a '#' comment first, then the blanks on both sides, so a line with nothing but a comment
// comes back empty. '\r' counts as a blank, which lets text with CRLF line ends through.
std::string Trimmed(std::string line) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Where a stamp's records land, and whether the level's tables take them.
struct Placement {
    // Sprites here are in world units of the level, not yet in its stored form; PasteStamp
    // converts them when it appends them.
    std::vector<SpriteRecord> sprites;
    std::vector<PortalRecord> portals;
};

// Shifts the stamp's records to their place in the level without touching the level, so Fits can
// still refuse the paste. Records that fall outside the map are counted in `result` and left out,
// and so don't count towards the limits.
void PlaceRecords(const Stamp& stamp, int32_t column, int32_t row, Placement& out,
                  PasteResult& result) {
    for (SpriteRecord s : stamp.sprites) {
        s.x += column * kTileUnits;
        s.y += row * kTileUnits;
        if (InMap(TileOf(s.x), TileOf(s.y))) {
            out.sprites.push_back(s);
        } else {
            ++result.clippedSprites;
        }
    }
    for (PortalRecord p : stamp.portals) {
        const int32_t c = column + p.tileX;
        const int32_t r = row + p.tileY;
        // Tested on the 32-bit sums, before they are narrowed: column -1 would turn into 255 as a
        // uint8_t.
        if (!InMap(c, r)) {
            ++result.clippedPortals;
            continue;
        }
        p.tileX = static_cast<uint8_t>(c);
        p.tileY = static_cast<uint8_t>(r);
        out.portals.push_back(p);
    }
}

// The tiles into the level; the level's portals that can no longer stand go, and those
// the stamp replaces.
void PasteTiles(LevelDocument& doc, const Stamp& stamp, int32_t column, int32_t row,
                const Placement& placed, PasteResult& result) {
    for (int32_t r = 0; r < stamp.height; ++r) {
        for (int32_t c = 0; c < stamp.width; ++c) {
            // The stamp's corner may lie outside the map, even at negative columns or rows. A
            // stamp 3 wide and 2 high pasted at column -1, with its rows inside, loses its first
            // column and counts 2 clipped tiles.
            if (!InMap(column + c, row + r)) {
                ++result.clippedTiles;
                continue;
            }
            doc.tiles[(row + r) * kMapSize + column + c] = stamp.TileAt(c, r);
        }
    }
    // Runs after all tiles are written, because the test below reads the new tiles. It goes from
    // the last record to the first, so a removal leaves the indices still to come valid; with an
    // empty table the loop body doesn't run.
    for (size_t p = doc.portals.size(); p-- > 0;) {
        const PortalRecord& old = doc.portals[p];
        const bool replaced =
            std::any_of(placed.portals.begin(), placed.portals.end(), [&](const PortalRecord& n) {
                return n.tileX == old.tileX && n.tileY == old.tileY;
            });
        if (replaced || !PortalMayStandOn(doc.tiles[old.tileY * kMapSize + old.tileX])) {
            RemovePortalRecord(doc, p);
        }
    }
}

// How many of the level's portals the paste removes: those under the stamp's new
// portals and those on tiles that become walls, doors or glass.
size_t PortalsLost(const LevelDocument& doc, const Stamp& stamp, int32_t column, int32_t row,
                   const Placement& placed) {
    size_t lost = 0;
    for (const PortalRecord& old : doc.portals) {
        const int32_t c = old.tileX - column;
        const int32_t r = old.tileY - row;
        const bool covered = c >= 0 && c < stamp.width && r >= 0 && r < stamp.height;
        const bool replaced =
            std::any_of(placed.portals.begin(), placed.portals.end(), [&](const PortalRecord& n) {
                return n.tileX == old.tileX && n.tileY == old.tileY;
            });
        // TileAt is asked only when the portal lies under the stamp, as c and r may be negative or
        // too large otherwise. A portal that is both replaced and walled over counts once.
        if (replaced || (covered && !PortalMayStandOn(stamp.TileAt(c, r)))) ++lost;
    }
    return lost;
}

std::string Count(size_t n, const char* what) {
    return Format("%zu %s%s", n, what, n == 1 ? "" : "s");
}

// Decides whether the tables take the placed records, before anything in the level changes. On
// refusal, `error` names the number to delete or the version to raise to.
bool Fits(const LevelDocument& doc, const Stamp& stamp, int32_t column, int32_t row,
          const Placement& placed, std::string& error) {
    const size_t sprites = doc.sprites.size() + placed.sprites.size();
    // Pasting adds sprites and removes none, so the counts simply add up. A paste without sprites
    // passes even when the level already holds more than the limit.
    if (!placed.sprites.empty() && sprites > kMaxSprites) {
        error = Format("the paste adds %s, which makes %zu, and a level holds at most %d: "
                       "delete %zu first",
                       Count(placed.sprites.size(), "sprite").c_str(), sprites, kMaxSprites,
                       sprites - kMaxSprites);
        return false;
    }
    if (placed.portals.empty()) return true;
    if (doc.version < kLevelPortalVersion) {
        error = Format("the paste adds %s, and a version %u level holds none: raise the "
                       "version to %u first",
                       Count(placed.portals.size(), "portal").c_str(), doc.version,
                       kLevelPortalVersion);
        return false;
    }
    // Portals that the paste removes make room for new ones: a full table still takes 2 portals
    // that land on 2 old ones. The subtraction can't go below zero, since PortalsLost counts
    // records of this same table.
    const size_t portals =
        doc.portals.size() - PortalsLost(doc, stamp, column, row, placed) + placed.portals.size();
    if (portals > kMaxPortals) {
        error = Format("the paste adds %s, which makes %zu, and a level holds at most %d: "
                       "delete %zu first",
                       Count(placed.portals.size(), "portal").c_str(), portals, kMaxPortals,
                       portals - kMaxPortals);
        return false;
    }
    return true;
}

// The tiles of `from` to `to` (a rectangle of the same size), `from` left empty; lifted
// first, so that a region moved onto part of itself reads its old tiles.
void MoveTiles(LevelDocument& doc, const Region& from, const Region& to) {
    // Row "12" moved one column right shows the need: copied in place from the left, the 1 would
    // overwrite the 2 before it was read. Lifted first, the result is ".12".
    std::vector<uint8_t> lifted;
    for (int32_t r = from.r0; r <= from.r1; ++r) {
        for (int32_t c = from.c0; c <= from.c1; ++c) {
            lifted.push_back(doc.tiles[r * kMapSize + c]);
            doc.tiles[r * kMapSize + c] = TileEmpty;
        }
    }
    size_t at = 0;
    // Walks in the same row-by-row order as the lifting loop, so the running index `at` pairs the
    // tiles without any offset arithmetic.
    for (int32_t r = to.r0; r <= to.r1; ++r) {
        for (int32_t c = to.c0; c <= to.c1; ++c) doc.tiles[r * kMapSize + c] = lifted[at++];
    }
}

// The portals standing in `from` go along to `to`, each in its place in the table; the
// level's portals in `to` that a moved one lands on, or whose tile no longer takes one, go.
void MovePortals(LevelDocument& doc, const Region& from, const Region& to) {
    // Marks by table index who has moved. Without it, a moved portal would find its own tile in
    // `landed` in the second loop and be removed as replaced.
    std::vector<bool> moved(doc.portals.size(), false);
    std::vector<int32_t> landed; // the tiles the moved portals stand on now
    for (size_t p = 0; p < doc.portals.size(); ++p) {
        PortalRecord& portal = doc.portals[p];
        if (!from.Holds(portal.tileX, portal.tileY)) continue;
        portal.tileX = static_cast<uint8_t>(portal.tileX + to.c0 - from.c0);
        portal.tileY = static_cast<uint8_t>(portal.tileY + to.r0 - from.r0);
        moved[p] = true;
        landed.push_back(portal.tileY * kMapSize + portal.tileX);
    }
    // From the end, so that a removal renumbers only portals already looked at.
    for (size_t p = doc.portals.size(); p-- > 0;) {
        const PortalRecord& old = doc.portals[p];
        const int32_t tile = old.tileY * kMapSize + old.tileX;
        if (moved[p] || !to.Holds(old.tileX, old.tileY)) continue;
        const bool replaced = std::find(landed.begin(), landed.end(), tile) != landed.end();
        if (replaced || !PortalMayStandOn(doc.tiles[tile])) RemovePortalRecord(doc, p);
    }
}

} // namespace

bool CopyStamp(const LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1,
               Stamp& stamp, std::string& error) {
    Region g;
    if (!MakeRegion(c0, r0, c1, r1, g, error)) return false;
    // Reset only after the region has passed, so a refused copy leaves the caller's previous stamp
    // as it was.
    stamp = Stamp{};
    stamp.width = g.c1 - g.c0 + 1;
    stamp.height = g.r1 - g.r0 + 1;
    for (int32_t r = g.r0; r <= g.r1; ++r) {
        for (int32_t c = g.c0; c <= g.c1; ++c) stamp.tiles.push_back(doc.tiles[r * kMapSize + c]);
    }
    // Sprites are converted to world units before the tile test and then made relative to the
    // region's corner. With the region starting at column 2, a sprite at x 160 is stored at 32.
    for (SpriteRecord s : doc.sprites) {
        s.x = WorldPosition(doc, s.x);
        s.y = WorldPosition(doc, s.y);
        if (!g.Holds(TileOf(s.x), TileOf(s.y))) continue;
        s.x -= g.c0 * kTileUnits;
        s.y -= g.r0 * kTileUnits;
        stamp.sprites.push_back(s);
    }
    for (PortalRecord p : doc.portals) {
        // Only the tile is made relative to the corner; the other fields of the record are copied
        // unchanged.
        if (!g.Holds(p.tileX, p.tileY)) continue;
        p.tileX = static_cast<uint8_t>(p.tileX - g.c0);
        p.tileY = static_cast<uint8_t>(p.tileY - g.r0);
        stamp.portals.push_back(p);
    }
    return true;
}

bool ClearRegion(LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1,
                 std::string& error) {
    Region g;
    if (!MakeRegion(c0, r0, c1, r1, g, error)) return false;
    for (int32_t r = g.r0; r <= g.r1; ++r) {
        for (int32_t c = g.c0; c <= g.c1; ++c) doc.tiles[r * kMapSize + c] = TileEmpty;
    }
    // The region test works on tiles, so a sprite goes with the tile its position falls in,
    // wherever in that tile it stands.
    std::erase_if(doc.sprites, [&](const SpriteRecord& s) {
        return g.Holds(TileOf(WorldPosition(doc, s.x)), TileOf(WorldPosition(doc, s.y)));
    });
    for (size_t p = doc.portals.size(); p-- > 0;) {
        if (g.Holds(doc.portals[p].tileX, doc.portals[p].tileY)) RemovePortalRecord(doc, p);
    }
    return true;
}

bool CutStamp(LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1, Stamp& stamp,
              std::string& error) {
    // The copy has to come first, while the records are still there. Both calls check the same
    // corners, so once the copy has succeeded the clearing can't fail and leave a half-done cut.
    return CopyStamp(doc, c0, r0, c1, r1, stamp, error) && ClearRegion(doc, c0, r0, c1, r1, error);
}

bool MoveRegion(LevelDocument& doc, int32_t c0, int32_t r0, int32_t c1, int32_t r1, int32_t dc,
                int32_t dr, std::string& error) {
    Region g;
    if (!MakeRegion(c0, r0, c1, r1, g, error)) return false;
    const Region to = {g.c0 + dc, g.r0 + dr, g.c1 + dc, g.r1 + dr};
    // Unlike a paste, a move clips nothing: the whole target must be inside the map. Both checks
    // come before the first change, so a refused move leaves the level untouched.
    if (!InMap(to.c0, to.r0) || !InMap(to.c1, to.r1)) {
        error = Format("moved by (%d, %d), the region (%d, %d)-(%d, %d) would reach outside "
                       "the map",
                       dc, dr, g.c0, g.r0, g.c1, g.r1);
        return false;
    }
    MoveTiles(doc, g, to);
    // Sprites are moved in place, so their order and number stay the same and no limit needs
    // checking. Those already standing in the target stay there.
    for (SpriteRecord& s : doc.sprites) {
        const int32_t x = WorldPosition(doc, s.x), y = WorldPosition(doc, s.y);
        if (!g.Holds(TileOf(x), TileOf(y))) continue;
        s.x = StoredPosition(doc, x + dc * kTileUnits);
        s.y = StoredPosition(doc, y + dr * kTileUnits);
    }
    MovePortals(doc, g, to);
    return true;
}

bool PasteStamp(LevelDocument& doc, const Stamp& stamp, int32_t column, int32_t row,
                PasteResult& result, std::string& error) {
    // Cleared at once, so counts from an earlier paste never remain. When Fits refuses, the
    // clipped sprites and portals are already counted although the level hasn't changed.
    result = PasteResult{};
    if (stamp.Empty()) {
        error = "the stamp is empty: copy a region first";
        return false;
    }
    Placement placed;
    PlaceRecords(stamp, column, row, placed, result);
    if (!Fits(doc, stamp, column, row, placed, error)) return false;
    PasteTiles(doc, stamp, column, row, placed, result);
    for (SpriteRecord s : placed.sprites) {
        s.x = StoredPosition(doc, s.x);
        s.y = StoredPosition(doc, s.y);
        doc.sprites.push_back(s);
    }
    // Must follow PasteTiles: had the new portals been in the table by then, they would have
    // matched themselves in `placed` and been removed as replaced.
    doc.portals.insert(doc.portals.end(), placed.portals.begin(), placed.portals.end());
    return true;
}

Stamp FlipStampX(const Stamp& stamp) {
    Stamp out = stamp;
    for (int32_t r = 0; r < stamp.height; ++r) {
        for (int32_t c = 0; c < stamp.width; ++c) {
            // Reads from the untouched `stamp` and writes to the copy; within one array the second
            // half of a row would read tiles already overwritten.
            out.tiles[r * stamp.width + c] = stamp.TileAt(stamp.width - 1 - c, r);
        }
    }
    for (SpriteRecord& s : out.sprites) s.x = Mirror(s.x, stamp.width * kTileUnits);
    // Portals mirror by tile index, as the tiles do: in a stamp 3 wide, column 0 becomes column 2.
    // Sprites mirror by world units and end up in the matching column.
    for (PortalRecord& p : out.portals) p.tileX = static_cast<uint8_t>(stamp.width - 1 - p.tileX);
    return out;
}

// The same as FlipStampX with rows in place of columns; the x positions and the portals' columns
// stay.
Stamp FlipStampY(const Stamp& stamp) {
    Stamp out = stamp;
    for (int32_t r = 0; r < stamp.height; ++r) {
        for (int32_t c = 0; c < stamp.width; ++c) {
            out.tiles[r * stamp.width + c] = stamp.TileAt(c, stamp.height - 1 - r);
        }
    }
    for (SpriteRecord& s : out.sprites) s.y = Mirror(s.y, stamp.height * kTileUnits);
    for (PortalRecord& p : out.portals) p.tileY = static_cast<uint8_t>(stamp.height - 1 - p.tileY);
    return out;
}

Stamp RotateStampClockwise(const Stamp& stamp) {
    // The new column is counted from the old bottom row; the new row is the old column.
    Stamp out = stamp;
    // Only the sides swap; the number of tiles is the same, so the copied vector already has the
    // right size.
    out.width = stamp.height;
    out.height = stamp.width;
    for (int32_t r = 0; r < out.height; ++r) {
        for (int32_t c = 0; c < out.width; ++c) {
            // For a stamp 2 wide and 3 high, new column 2 of row 0 reads old column 0, row 3 - 1 -
            // 2 = 0: the top left tile becomes the top right one.
            out.tiles[r * out.width + c] = stamp.TileAt(r, stamp.height - 1 - c);
        }
    }
    for (SpriteRecord& s : out.sprites) {
        // Kept because s.x is overwritten before s.y takes its old value. In a stamp 3 high, a
        // sprite at (32, 32) goes to (160, 32), the centre of column 2 in row 0, along with its
        // tile.
        const int32_t x = s.x;
        s.x = Mirror(s.y, stamp.height * kTileUnits);
        s.y = x;
    }
    for (PortalRecord& p : out.portals) {
        const uint8_t column = p.tileX;
        p.tileX = static_cast<uint8_t>(stamp.height - 1 - p.tileY);
        p.tileY = column;
    }
    return out;
}

// Writes the tiles only, one line a row; the stamp's sprites and portals don't appear in the text.
std::string StampText(const Stamp& stamp) {
    std::string out;
    for (int32_t r = 0; r < stamp.height; ++r) {
        for (int32_t c = 0; c < stamp.width; ++c) {
            const uint8_t code = stamp.TileAt(c, r);
            if (code == TileEmpty) {
                out += kEmptyChar;
            } else if (code <= 9) {
                out += static_cast<char>('0' + code);
            } else {
                out += code <= 15 ? static_cast<char>('A' + code - 10) : kUnknownChar;
            }
        }
        out += '\n';
    }
    return out;
}

// Builds the result aside and hands it over at the very end, so `stamp` keeps its old value on any
// error. The stamp it makes has tiles but no sprites or portals.
bool ParseStampText(const std::string& text, Stamp& stamp, std::string& error) {
    Stamp out;
    size_t at = 0;
    for (int32_t line = 1; at <= text.size(); ++line) {
        // A last line without a line break ends at the end of the text. After a closing line break
        // the loop runs once more on an empty row, which is skipped.
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string row = Trimmed(text.substr(at, end - at));
        at = end + 1;
        // Skipped lines still advance `line`, so the messages give the line number of the text as
        // the user sees it.
        if (row.empty()) continue;
        // The first row that isn't empty sets the width for all the others.
        if (out.height == 0) out.width = static_cast<int32_t>(row.size());
        if (static_cast<int32_t>(row.size()) != out.width) {
            error = Format("line %d has %zu tiles, the first row %d; every row of a stamp is as "
                           "long as the first",
                           line, row.size(), out.width);
            return false;
        }
        // Tested before the row is added: with kMapSize rows already in, one more is refused.
        if (out.width > kMapSize || out.height == kMapSize) {
            error = Format("line %d: a stamp is at most %d tiles wide and %d high", line, kMapSize,
                           kMapSize);
            return false;
        }
        for (size_t k = 0; k < row.size(); ++k) {
            // A blank between two tiles is refused here as well, as Trimmed removes blanks only at
            // the ends.
            const int value = TileValue(row[k]);
            if (value < 0) {
                error = Format("line %d, column %zu: '%s' is not a tile of the map; write '.' "
                               "(empty), 1..9 or A..F",
                               line, k + 1, Printable(std::string(1, row[k])).c_str());
                return false;
            }
            out.tiles.push_back(static_cast<uint8_t>(value));
        }
        ++out.height;
    }
    if (out.Empty()) {
        error = "there are no map rows to paste";
        return false;
    }
    stamp = std::move(out);
    return true;
}

// The map indices of a square of `size` tiles about (column, row), row by row. Tiles outside the
// map are left out, so the list is shorter at the edges; a size out of range gives an empty list.
std::vector<int32_t> BrushTiles(int32_t column, int32_t row, int32_t size) {
    std::vector<int32_t> out;
    if (size < kMinBrush || size > kMaxBrush) return out;
    // The division rounds towards zero, so an odd square is centred and an even one reaches one
    // tile further right and down: size 3 covers -1..1, size 4 covers -1..2.
    const int32_t first = -(size - 1) / 2;
    for (int32_t r = row + first; r < row + first + size; ++r) {
        for (int32_t c = column + first; c < column + first + size; ++c) {
            if (InMap(c, r)) out.push_back(r * kMapSize + c);
        }
    }
    return out;
}
