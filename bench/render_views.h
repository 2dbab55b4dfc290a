// SPDX-License-Identifier: MIT
// The six views the renderer is measured on, shared by the benchmarks, the callgrind
// counter and the equivalence tests: the built-in level's start pose, an open room, a
// wall filling the view, a crowded fixture level with 32 sprites and three glass
// panes, and two oblique looks at the open room's east wall (close and mid distance),
// the worst case for the column loops since every column's texture walk differs.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "game/running_level.h"
#include "render/angle_tables.h"
#include "world/textures.h"

namespace views {

enum class View { StartPose, OpenRoom, FacingWall, Crowded, CloseOblique, MidOblique };

constexpr int32_t kCrowdedCameraX = 2 * 64 + 32; // centre of tile (2, 16), looking along +x
constexpr int32_t kCrowdedCameraY = 16 * 64 + 32;
constexpr int32_t kCrowdedGlassColumn = 12; // glass tiles in this tile column ...
constexpr bool IsCrowdedGlassRow(int32_t row) {
    return (row >= 10 && row <= 13) || (row >= 17 && row <= 19) || row == 22;
}

// A walled 32x32 room with nothing inside.
inline void BuildOpenRoom(Level& level) {
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t col = 0; col < kMapSize; ++col) {
            const bool border = row == 0 || col == 0 || row == kMapSize - 1 || col == kMapSize - 1;
            level.tiles[row * kMapSize + col] = border ? 1 : TileEmpty;
        }
    }
}

// The crowded fixture: the walled room, three glass panes across it, 32 sprites of
// the three generated sprite pictures between the camera and the far wall, some in
// front of the glass and some behind it.
inline void BuildCrowdedLevel(Engine& e) {
    Level& level = e.world.level;
    BuildOpenRoom(level);
    for (int32_t row = 0; row < kMapSize; ++row) {
        if (IsCrowdedGlassRow(row)) level.tiles[row * kMapSize + kCrowdedGlassColumn] = TileGlass;
    }
    level.spriteCount = kMaxSprites;
    for (int32_t i = 0; i < kMaxSprites; ++i) {
        const int32_t depth = 110 + i * 52;
        const int32_t spread = depth < 900 ? depth : 900;
        const int32_t lateral = ((i * 37) % 21 - 10) * spread / 16;
        const int32_t scale = i % 4 == 0 ? 0x8000 : (i % 4 == 1 ? 0x18000 : 0);
        level.sprites[i] = SpriteRecord{kCrowdedCameraX + depth,
                                        kCrowdedCameraY + lateral,
                                        static_cast<uint32_t>(10 + i % 3),
                                        scale,
                                        0,
                                        0};
    }
    e.world.camera = Camera{kCrowdedCameraX, kCrowdedCameraY, 0};
}

// An engine with the tables and generated textures built, set up for one view.
inline std::unique_ptr<Engine> MakeViewEngine(View view) {
    auto e = std::make_unique<Engine>();
    BuildAngleTables(e->tables);
    GenerateTextures(e->textures);
    switch (view) {
    case View::StartPose:
        BuildDefaultLevel(*e);
        e->world.camera = Camera{160, 160, 0};
        break;
    case View::OpenRoom:
        // Centre of tile (22, 16) looking along +x: the far wall 8.5 tiles ahead.
        BuildOpenRoom(e->world.level);
        e->world.camera = Camera{22 * 64 + 32, 16 * 64 + 32, 0};
        break;
    case View::FacingWall:
        // Against the built-in level's west wall: every column filled top to bottom.
        BuildDefaultLevel(*e);
        e->world.camera = Camera{80, 160, 256};
        break;
    case View::Crowded: BuildCrowdedLevel(*e); break;
    case View::CloseOblique:
        // 24 units from the east wall's face, turned 40 steps off it.
        BuildOpenRoom(e->world.level);
        e->world.camera = Camera{31 * 64 - 24, 16 * 64 + 32, 40};
        break;
    case View::MidOblique:
        BuildOpenRoom(e->world.level);
        e->world.camera = Camera{31 * 64 - 90, 16 * 64 + 32, 70};
        break;
    }
    return e;
}

} // namespace views
