// SPDX-License-Identifier: MIT
// The world record: camera, movement constants, the level in place (tiles, colours,
// sprites, portals, scene script) and the bookkeeping of portal steps and level
// changes; plus the tile codes and the three tile accessors everyone shares.
// The four record layouts are also the level-file layouts, so they are packed.
#pragma once

#include <cstdint>

constexpr int32_t kMapSize = 32;                    // tiles per side
constexpr int32_t kTileCount = kMapSize * kMapSize; // 1024
constexpr int32_t kTileUnits = 64;                  // world units per tile edge
constexpr int32_t kWorldToTileShift = 6;            // a position >> 6 is its tile
static_assert(kTileUnits == 1 << kWorldToTileShift);
constexpr int32_t kMaxSprites = 32;
constexpr int32_t kMaxPortals = 16;
constexpr int32_t kMaxEvents = 128;
constexpr int32_t kMaxMessages = 32;
constexpr int32_t kMessageBytes = 96;
constexpr int32_t kLevelNameBytes = 32;

// Tile codes with a meaning of their own; every other code 1..15 is a wall.
enum TileCode : uint8_t {
    TileEmpty = 0,
    TileDoorClosed = 5,
    TileDoorOpen = 6,
    TileGlass = 8,
    TilePortal = 10,
};

struct Camera {
    int32_t x = 160;
    int32_t y = 160;
    int32_t angle = 0;
};

#pragma pack(push, 1)
struct SpriteRecord {
    int32_t x;
    int32_t y;
    uint32_t texture;
    int32_t scale; // Fixed16, 0 drawn as 1.0
    int32_t distanceSq;
    uint32_t reserved;
};

struct PortalRecord {
    uint8_t tileX;
    uint8_t tileY;
    char destName[kLevelNameBytes];
    uint16_t destX;
    uint16_t destY;
    uint16_t destAngle;
    uint8_t fade;
    uint8_t reserved;
};

struct SceneEvent {
    uint16_t tick;
    uint8_t opcode;
    uint8_t flag;
    uint32_t p1;
    uint32_t p2;
    uint32_t p3;
};

struct SceneMessage {
    char text[kMessageBytes];
};
#pragma pack(pop)

static_assert(sizeof(SpriteRecord) == 24);
static_assert(sizeof(PortalRecord) == 42);
static_assert(sizeof(SceneEvent) == 16);
static_assert(sizeof(SceneMessage) == 96);

constexpr uint32_t kSceneAutoplay = 1; // bit 0 of sceneFlags

struct Level {
    uint8_t tiles[kTileCount] = {};
    uint32_t ceilingColour = 0x383838;
    uint32_t floorColour = 0x222222;
    SpriteRecord sprites[kMaxSprites] = {};
    uint32_t spriteCount = 0;
    PortalRecord portals[kMaxPortals] = {};
    uint32_t portalCount = 0;
    SceneEvent events[kMaxEvents] = {};
    uint32_t eventCount = 0;
    SceneMessage messages[kMaxMessages] = {};
    uint32_t messageCount = 0;
    uint32_t sceneFlags = 0;
};

// Fade levels darken the picture in sixteenths, for scene fades and level changes
// alike: 0 leaves it as it is, 16 is black.
constexpr int32_t kFadeBlack = 16;

// The level change under way; kept only in memory (the replay trace prints its number).
enum class TransitionState : uint32_t {
    Idle = 0,
    FadingOut = 1,
    Loading = 2,
    FadingIn = 3,
};

struct WorldState {
    Camera camera;
    int32_t walkStep = 3;
    int32_t runStep = 6;
    int32_t turnStep = 4;
    int32_t collisionMargin = 16;
    Level level;
    int32_t lastTileIndex = -1;
    int32_t loadErrorFrames = 0;
    // The level change under way and its destination.
    char pendingName[kLevelNameBytes] = {};
    uint32_t pendingX = 0;
    uint32_t pendingY = 0;
    uint32_t pendingAngle = 0;
    TransitionState transitionState = TransitionState::Idle;
    int32_t transitionLevel = 0;
};

// Tile code at (column, row); 1 (a plain wall) anywhere outside the 32x32 map.
inline uint32_t TileAt(const Level& level, int32_t column, int32_t row) {
    if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(kMapSize) ||
        static_cast<uint32_t>(row) >= static_cast<uint32_t>(kMapSize)) {
        return 1;
    }
    return level.tiles[row * kMapSize + column];
}

// Stores the low 8 bits of code; does nothing outside the map.
inline void SetTile(Level& level, int32_t column, int32_t row, uint32_t code) {
    if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(kMapSize) ||
        static_cast<uint32_t>(row) >= static_cast<uint32_t>(kMapSize)) {
        return;
    }
    level.tiles[row * kMapSize + column] = static_cast<uint8_t>(code);
}

// Only the empty tile and the open door let rays and walkers through.
inline bool IsSolid(uint32_t code) {
    return code != TileEmpty && code != TileDoorOpen;
}
