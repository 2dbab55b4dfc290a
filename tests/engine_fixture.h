// SPDX-License-Identifier: MIT
// Test engines: fresh records with the angle tables and the generated textures
// built, one started on a level file, and a quick way to clear the tile map for
// small hand-made levels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "game/running_level.h"
#include "render/angle_tables.h"
#include "world/level_loader.h"
#include "world/textures.h"

inline std::unique_ptr<Engine> MakeEngine() {
    auto e = std::make_unique<Engine>();
    BuildAngleTables(e->tables);
    GenerateTextures(e->textures);
    return e;
}

// An engine as the program starts it: MakeEngine, then ./assets/<level> loaded at
// its start pose.
inline std::unique_ptr<Engine> StartEngine(const char* level) {
    auto e = MakeEngine();
    EXPECT_EQ(LoadLevel(*e, level, kUseStartPose, 0, 0), 1u) << level;
    return e;
}

// Every tile set to the same code.
inline void FillTiles(Level& level, uint8_t code) {
    for (uint8_t& t : level.tiles) t = code;
}
