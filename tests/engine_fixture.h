// Test engines: fresh records with the angle tables and the generated textures
// built, and a quick way to clear the tile map for small hand-made levels.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "render/angle_tables.h"
#include "world/textures.h"

inline std::unique_ptr<Engine> MakeEngine() {
    auto e = std::make_unique<Engine>();
    BuildAngleTables(e->tables);
    GenerateTextures(e->textures);
    return e;
}

// Every tile set to the same code.
inline void FillTiles(Level& level, uint8_t code) {
    for (uint8_t& t : level.tiles) t = code;
}
