// The loads that replace the running level: a file checked in full before anything
// changes, then the scene of the old level ended, the world committed and the new
// level's autoplay request taken over.
#include "game/level_load.h"

#include "engine/engine.h"
#include "scene/scene_player.h"
#include "world/builtin_level.h"
#include "world/level_loader.h"

LevelCheck LoadLevelChecked(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                            uint32_t destAngle) {
    StagedLevel staged;
    const LevelCheck c = StageLevel(name, e.staging, destX, destY, destAngle, staged);
    if (c.error != LevelError::None) return c;
    StopScene(e);
    CommitLevel(e.world, e.staging, staged);
    e.scene.autoplayPending = (staged.sceneFlags & SceneAutoplay) != 0;
    return c;
}

uint32_t LoadLevel(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                   uint32_t destAngle) {
    // The reason a load failed is for the tools; the game only learns that it did.
    return LoadLevelChecked(e, name, destX, destY, destAngle).error == LevelError::None ? 1u : 0u;
}

void LoadStartupLevel(Engine& e) {
    const char* name = e.commandArgument[0] != 0 ? e.commandArgument : kDefaultLevel;
    if (LoadLevel(e, name, UseStartPose, 0, 0) == 0) BuildDefaultLevel(e);
}

void BuildDefaultLevel(Engine& e) {
    // StopScene also clears autoplayPending, and the tile it marks as seen is
    // overwritten: the built-in level starts with none.
    StopScene(e);
    PlaceBuiltinLevel(e.world);
}
