// SPDX-License-Identifier: MIT
// The loads that replace the running level: a file checked in full before anything
// changes, then the scene of the old level ended, the world committed and the new
// level's autoplay request taken over.
#include "game/running_level.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/platform.h"
#include "scene/scene_player.h"
#include "world/builtin_level.h"
#include "world/level_loader.h"
#include "world/load_failure_text.h"

LevelCheck LoadLevelChecked(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                            uint32_t destAngle) {
    StagedLevel staged;
    const LevelCheck c = StageLevel(name, e.staging, destX, destY, destAngle, staged);
    if (c.error != LevelError::None) return c;
    StopScene(e);
    CommitLevel(e.world, e.staging, staged);
    e.scene.autoplayPending = (staged.sceneFlags & kSceneAutoplay) != 0;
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
        c.error == LevelError::OpenFailed && errno != 0 ? platform::FileErrorText() : nullptr;

    char path[kResolvedPathBytes] = {};
    uint32_t length = 0;
    ResolveLevelPath(name, path, length);
    const bool nameIsPath = name == nullptr || name[0] == 0 || std::strcmp(name, path) == 0;
    for (char& ch : path) {
        if (ch == '\\') ch = platform::kLocalPathSeparator; // the way the system's users spell it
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
    if (LoadLevelReporting(e, "level", name, kUseStartPose, 0, 0, "; showing the built-in level") ==
        0) {
        BuildDefaultLevel(e);
    }
}

void BuildDefaultLevel(Engine& e) {
    // StopScene also clears autoplayPending, and the tile it marks as seen is
    // overwritten: the built-in level starts with none.
    StopScene(e);
    PlaceBuiltinLevel(e.world);
}
