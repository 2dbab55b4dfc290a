// SPDX-License-Identifier: MIT
// Playing a level's scene tick by tick in a private engine and watching the camera's tile.
#include "common/scene_walls.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "game/running_level.h"
#include "scene/scene_player.h"
#include "world/level_loader.h"
#ifdef _WIN32
#include "platform/win32/win32_text.h"
#endif

namespace {

constexpr int32_t kWorldToTileShift = 6;           // world units to tiles
constexpr uint32_t kMostTicks = uint32_t{1} << 20; // a scene still running then is not followed

// A tile the camera cannot be left in: walls, glass and closed doors. A portal is not one:
// stepping off it is what the player does next.
bool Traps(const Level& level, int32_t x, int32_t y) {
    const uint32_t code = TileAt(level, x >> kWorldToTileShift, y >> kWorldToTileShift);
    return code != TilePortal && IsSolid(code);
}

// Plays the scene from the camera's pose; true with tick and tile at the first trap.
bool PlayFromHere(Engine& e, SceneWallHit& hit) {
    e.scene = SceneState{};
    e.world.transitionState = TransitionState::Idle;
    if (StartScene(e) == 0) return false;
    for (uint32_t n = 0; n < kMostTicks && e.scene.active != 0; ++n) {
        const uint32_t tick = e.scene.currentTick;
        StepScene(e);
        // A scene that has just ended through its portal takes the player elsewhere.
        if (e.scene.active == 0 && e.world.transitionState != TransitionState::Idle) return false;
        if (Traps(e.world.level, e.world.camera.x, e.world.camera.y)) {
            hit.tick = tick;
            hit.column = e.world.camera.x >> kWorldToTileShift;
            hit.row = e.world.camera.y >> kWorldToTileShift;
            return true;
        }
    }
    return false;
}

} // namespace

bool FindSceneInsideWall(const std::string& path, SceneWallHit& hit) {
    char absolute[PATH_MAX];
#ifdef _WIN32
    wchar_t full[32768];
    if (_wfullpath(full, taruk_win32::Wide(path).c_str(), 32768) == nullptr) return false;
    const std::string text = taruk_win32::Utf8(full);
    if (text.size() >= sizeof absolute) return false;
    std::memcpy(absolute, text.c_str(), text.size() + 1);
#else
    if (realpath(path.c_str(), absolute) == nullptr) return false;
#endif
    auto e = std::make_unique<Engine>();
    if (LoadLevel(*e, absolute, kUseStartPose, 0, 0) == 0 || e->world.level.eventCount == 0) {
        return false;
    }
    const Level level = e->world.level;
    const Camera start = e->world.camera;
    hit.fromStart = true;
    if (PlayFromHere(*e, hit)) return true;
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t column = 0; column < kMapSize; ++column) {
            const uint32_t code = TileAt(level, column, row);
            if (code == TilePortal || IsSolid(code)) continue;
            e->world.level = level;
            e->world.camera = start;
            e->world.camera.x = column * kTileUnits + kTileUnits / 2;
            e->world.camera.y = row * kTileUnits + kTileUnits / 2;
            hit.fromStart = false;
            hit.startColumn = column;
            hit.startRow = row;
            if (PlayFromHere(*e, hit)) return true;
        }
    }
    return false;
}

std::string DescribeSceneInsideWall(const SceneWallHit& hit) {
    std::string from = hit.fromStart ? "from the start pose"
                                     : "from tile (" + std::to_string(hit.startColumn) + ", " +
                                           std::to_string(hit.startRow) + ")";
    return "scene tick " + std::to_string(hit.tick) + " (played " + from +
           "): the camera stands in the solid tile (" + std::to_string(hit.column) + ", " +
           std::to_string(hit.row) + "); skipping the scene here leaves the player inside a wall";
}
