// SPDX-License-Identifier: MIT
// Loading a level file into the world: path resolution, the checks (level_file.cpp),
// and the one commit step that replaces the level, the camera and the scene tables.
#include "world/level_loader.h"

#include <cstring>

namespace {

// Turns a level name into a path, runs the checks over the opened file and copies a staged level
// into the world. StageLevel resolves the name and passes the path to CheckLevelFile, which lets
// ParseLevel fill the staging tables. CommitLevel is a separate call that cannot report failure,
// so the caller must look at the returned error first; until then the world stays as it was.
constexpr char kAssetsPrefix[] = "assets\\";
constexpr uint32_t kAssetsDirChars = 6; // "assets" before its separator
constexpr uint32_t kColourMask = 0xFFFFFF;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool StartsInAssets(const char* name) {
    static constexpr char kDir[] = "assets";
    for (uint32_t i = 0; i < kAssetsDirChars; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kDir[i]) return false; // also stops at the terminator
    }
    // Six matched characters mean index 6 is at worst the terminator, so reading it stays inside
    // the name. "ASSETS/a.dat" passes, while "assets.dat" has a dot here and counts as an ordinary
    // name.
    return IsSeparator(name[kAssetsDirChars]);
}

} // namespace

// The staged counts serve as copy lengths without a bound check here, so `staged` must come from a
// parse that returned LevelError::None. Records beyond the new counts keep the previous level's
// data; readers have to go by the counts.
void CommitLevel(WorldState& world, const LoaderStaging& st, const StagedLevel& staged) {
    Level& level = world.level;
    std::memcpy(level.events, st.stagingEvents, sizeof(SceneEvent) * staged.eventCount);
    std::memcpy(level.messages, st.stagingMessages, sizeof(SceneMessage) * staged.messageCount);
    level.eventCount = staged.eventCount;
    level.messageCount = staged.messageCount;
    level.sceneFlags = staged.sceneFlags;

    std::memcpy(level.tiles, st.tiles, sizeof(level.tiles));
    std::memcpy(level.sprites, st.sprites, sizeof(SpriteRecord) * staged.spriteCount);
    std::memcpy(level.portals, st.portals, sizeof(PortalRecord) * staged.portalCount);
    level.spriteCount = staged.spriteCount;
    level.portalCount = staged.portalCount;
    // Drops the top byte of the stored colour: 0xFF336699 becomes 0x336699.
    level.ceilingColour = staged.header.ceilingColour & kColourMask;
    level.floorColour = staged.header.floorColour & kColourMask;

    const int32_t column = static_cast<int32_t>(staged.arrivalColumn);
    const int32_t row = static_cast<int32_t>(staged.arrivalRow);
    // The camera goes to the centre of the tile: with 32 tiles a side and 64 units a tile, column
    // 3, row 2 gives tile index 67 and position (224, 160).
    world.lastTileIndex = row * kMapSize + column;
    world.camera.x = column * kTileUnits + kTileUnits / 2;
    world.camera.y = row * kTileUnits + kTileUnits / 2;
    world.camera.angle = static_cast<int32_t>(staged.arrivalAngle);
    world.loadErrorFrames = 0;
}

bool ResolveLevelPath(const char* name, char (&path)[kResolvedPathBytes], uint32_t& length) {
    if (name == nullptr || name[0] == 0) name = kDefaultLevel;
    // The name has at least one character by now, so name[1] is at worst its terminator.
    const bool keep = name[1] == ':' || IsSeparator(name[0]) || StartsInAssets(name);
    const char* prefix = keep ? "" : kAssetsPrefix;
    const size_t prefixLength = std::strlen(prefix);
    // Never scan further than one character past the limit: the name may be long.
    const size_t nameLength = strnlen(name, kResolvedPathBytes);
    length = static_cast<uint32_t>(prefixLength + nameLength);
    // 258 characters and the zero exactly fill `path`. With the 7-character prefix, a name of 251
    // still fits and one of 252 is refused before anything is written to `path`.
    if (length > static_cast<uint32_t>(kMaxResolvedPathChars)) return false;
    std::memcpy(path, prefix, prefixLength);
    std::memcpy(path + prefixLength, name, nameLength);
    // Neither copy brought a terminator along.
    path[length] = 0;
    return true;
}

LevelCheck CheckLevelFile(const char* enginePath, LoaderStaging& staging, uint32_t destX,
                          uint32_t destY, uint32_t destAngle, StagedLevel& level) {
    platform::File file;
    if (!platform::FileOpenRead(enginePath, file)) {
        LevelCheck c;
        c.error = LevelError::OpenFailed;
        return c;
    }
    // The source keeps a pointer to `file`, so `file` has to stay open and in scope until
    // ParseLevel returns.
    ByteSource source = FileSource(file);
    LevelCheck c = ParseLevel(source, staging, destX, destY, destAngle, level);
    platform::FileClose(file);
    return c;
}

LevelCheck StageLevel(const char* name, LoaderStaging& staging, uint32_t destX, uint32_t destY,
                      uint32_t destAngle, StagedLevel& level) {
    char path[kResolvedPathBytes];
    uint32_t length = 0;
    if (!ResolveLevelPath(name, path, length)) {
        LevelCheck c;
        c.error = LevelError::PathTooLong;
        c.value = length;
        c.expected = kMaxResolvedPathChars;
        return c;
    }
    return CheckLevelFile(path, staging, destX, destY, destAngle, level);
}

uint32_t IsValidLevelName(const char* name) {
    return IsValidAssetName(name, kLevelNameBytes, ".dat");
}
