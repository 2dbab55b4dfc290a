// Loading a level file into the world: path resolution, the checks (level_file.cpp),
// and the one commit step that replaces the level, the camera and the scene tables.
#include "world/level_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "scene/scene_player.h"
#include "world/builtin_level.h"
#include "world/load_failure_text.h"

namespace {

constexpr char kDefaultLevel[] = "assets\\map.dat";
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
    return IsSeparator(name[kAssetsDirChars]);
}

void Commit(Engine& e, const StagedLevel& staged) {
    StopScene(e);
    Level& level = e.world.level;
    const LoaderStaging& st = e.staging;
    std::memcpy(level.events, st.stagingEvents, sizeof(SceneEvent) * staged.eventCount);
    std::memcpy(level.messages, st.stagingMessages, sizeof(SceneMessage) * staged.messageCount);
    level.eventCount = staged.eventCount;
    level.messageCount = staged.messageCount;
    level.sceneFlags = staged.sceneFlags;
    e.scene.autoplayPending = staged.sceneFlags & SceneAutoplay;

    std::memcpy(level.tiles, st.tiles, sizeof(level.tiles));
    std::memcpy(level.sprites, st.sprites, sizeof(SpriteRecord) * staged.spriteCount);
    std::memcpy(level.portals, st.portals, sizeof(PortalRecord) * staged.portalCount);
    level.spriteCount = staged.spriteCount;
    level.portalCount = staged.portalCount;
    level.ceilingColour = staged.header.ceilingColour & kColourMask;
    level.floorColour = staged.header.floorColour & kColourMask;

    const int32_t column = static_cast<int32_t>(staged.arrivalColumn);
    const int32_t row = static_cast<int32_t>(staged.arrivalRow);
    e.world.lastTileIndex = row * kMapSize + column;
    e.world.camera.x = column * kTileUnits + kTileUnits / 2;
    e.world.camera.y = row * kTileUnits + kTileUnits / 2;
    e.world.camera.angle = static_cast<int32_t>(staged.arrivalAngle);
    e.world.loadErrorFrames = 0;
}

} // namespace

bool ResolveLevelPath(const char* name, char (&path)[kResolvedPathBytes], uint32_t& length) {
    if (name == nullptr || name[0] == 0) name = kDefaultLevel;
    const bool keep = name[1] == ':' || IsSeparator(name[0]) || StartsInAssets(name);
    const char* prefix = keep ? "" : kAssetsPrefix;
    const size_t prefixLength = std::strlen(prefix);
    // Never scan further than one character past the limit: the name may be long.
    const size_t nameLength = strnlen(name, kResolvedPathBytes);
    length = static_cast<uint32_t>(prefixLength + nameLength);
    if (length > static_cast<uint32_t>(kMaxResolvedPathChars)) return false;
    std::memcpy(path, prefix, prefixLength);
    std::memcpy(path + prefixLength, name, nameLength);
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
    ByteSource source = FileSource(file);
    LevelCheck c = ParseLevel(source, staging, destX, destY, destAngle, level);
    platform::FileClose(file);
    return c;
}

LevelCheck LoadLevelChecked(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                            uint32_t destAngle) {
    char path[kResolvedPathBytes];
    uint32_t length = 0;
    if (!ResolveLevelPath(name, path, length)) {
        LevelCheck c;
        c.error = LevelError::PathTooLong;
        c.value = length;
        c.expected = kMaxResolvedPathChars;
        return c;
    }
    StagedLevel staged;
    LevelCheck c = CheckLevelFile(path, e.staging, destX, destY, destAngle, staged);
    if (c.error == LevelError::None) Commit(e, staged);
    return c;
}

uint32_t LoadLevel(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                   uint32_t destAngle) {
    // The reason a load failed is for the tools; the game only learns that it did.
    return LoadLevelChecked(e, name, destX, destY, destAngle).error == LevelError::None ? 1u : 0u;
}

uint32_t LoadLevelReporting(Engine& e, const char* what, const char* name, uint32_t destX,
                            uint32_t destY, uint32_t destAngle, const char* consequence) {
    errno = 0;
    const LevelCheck c = LoadLevelChecked(e, name, destX, destY, destAngle);
    if (c.error == LevelError::None) return 1;
    // Read at once: the open is the last call that can have set it.
    const char* openError =
        c.error == LevelError::OpenFailed && errno != 0 ? std::strerror(errno) : nullptr;

    char path[kResolvedPathBytes] = {};
    uint32_t length = 0;
    ResolveLevelPath(name, path, length);
    const bool nameIsPath = name == nullptr || name[0] == 0 || std::strcmp(name, path) == 0;
    for (char& ch : path) {
        if (ch == '\\') ch = '/'; // the way the file system spells it
    }
    char reason[160];
    DescribeLevelFailure(c, openError, reason, sizeof reason);
    char line[2 * kResolvedPathBytes + 256];
    if (nameIsPath) {
        std::snprintf(line, sizeof line, "cannot load %s %s: %s%s", what, path, reason,
                      consequence);
    } else {
        std::snprintf(line, sizeof line, "cannot load %s '%s' (%s): %s%s", what, name, path, reason,
                      consequence);
    }
    platform::Report(line);
    return 0;
}

void LoadStartupLevel(Engine& e) {
    const char* name = e.commandArgument[0] != 0 ? e.commandArgument : kDefaultLevel;
    if (LoadLevelReporting(e, "level", name, UseStartPose, 0, 0, "; showing the built-in level") ==
        0) {
        BuildDefaultLevel(e);
    }
}

uint32_t IsValidLevelName(const char* name) {
    return IsValidAssetName(name, kLevelNameBytes, ".dat");
}
