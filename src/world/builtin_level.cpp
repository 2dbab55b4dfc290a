// SPDX-License-Identifier: MIT
// The level put in place when no level file can be loaded at start: a walled square
// split by an inner wall with a door, a second wall with a gap, a few pillars and a
// short wall with a second door near the bottom. No sprites, portals or scene.
#include "world/builtin_level.h"

#include "world/world_state.h"

namespace {

constexpr uint32_t kOuterWall = 1;
constexpr uint32_t kBoardWall = 2;
constexpr uint32_t kStoneWall = 3;
constexpr uint32_t kPlateWall = 4;
constexpr uint32_t kStripeWall = 7;

constexpr int32_t kLast = kMapSize - 1;
constexpr int32_t kDividerRow = 8;   // stone wall between the start room and the rest
constexpr int32_t kDividerDoor = 10; // its door column
constexpr int32_t kBoardColumn = 20; // board wall from row 1 down to kBoardLastRow
constexpr int32_t kBoardLastRow = 24;
constexpr int32_t kBoardGapRow = 14; // the one gap in the board wall

struct PlacedTile {
    int32_t column;
    int32_t row;
    uint32_t code;
};

// Pillars and the short stone wall with its door near the bottom.
constexpr PlacedTile kSingles[] = {
    {4, 4, kStripeWall},     {7, 4, kStripeWall},   {5, 12, kPlateWall}, {15, 12, kPlateWall},
    {8, 18, kStripeWall},    {12, 18, kStripeWall}, {5, 24, kStoneWall}, {6, 24, kStoneWall},
    {7, 24, TileDoorClosed}, {8, 24, kStoneWall},   {9, 24, kStoneWall},
};

constexpr int32_t kStartX = 160; // centre of tile (2, 2)
constexpr int32_t kStartY = 160;
constexpr uint32_t kCeiling = 0x383838;
constexpr uint32_t kFloor = 0x222222;

} // namespace

void PlaceBuiltinLevel(WorldState& world) {
    Level& level = world.level;
    for (uint8_t& t : level.tiles) t = TileEmpty;
    for (int32_t column = 0; column < kMapSize; ++column) {
        SetTile(level, column, 0, kOuterWall);
        SetTile(level, column, kLast, kOuterWall);
    }
    for (int32_t row = 0; row < kMapSize; ++row) {
        SetTile(level, 0, row, kOuterWall);
        SetTile(level, kLast, row, kOuterWall);
    }
    for (int32_t column = 1; column <= kBoardColumn; ++column) {
        SetTile(level, column, kDividerRow, kStoneWall);
    }
    SetTile(level, kDividerDoor, kDividerRow, TileDoorClosed);
    // Drawn after the divider, so the board wall owns the corner where they meet.
    for (int32_t row = 1; row <= kBoardLastRow; ++row) {
        if (row != kBoardGapRow) SetTile(level, kBoardColumn, row, kBoardWall);
    }
    for (const PlacedTile& p : kSingles) SetTile(level, p.column, p.row, p.code);

    world.camera.x = kStartX;
    world.camera.y = kStartY;
    world.camera.angle = 0;
    level.eventCount = 0;
    level.messageCount = 0;
    level.sceneFlags = 0;
    level.spriteCount = 0;
    level.portalCount = 0;
    world.lastTileIndex = -1;
    level.ceilingColour = kCeiling;
    level.floorColour = kFloor;
}
