// Test engines: fresh records with the angle tables and the generated textures
// built, and a compact way to lay out small hand-made tile maps.
#pragma once

#include <cstdint>
#include <initializer_list>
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

// Replaces the whole tile map: row r of the map is rows[r] (rows past the list are
// empty), one character per column from column 0; '.' is code 0, a hex digit is
// that code, anything past the end of a string is 0.
inline void SetTiles(Level& level, std::initializer_list<const char*> rows) {
    for (uint8_t& t : level.tiles) t = 0;
    int32_t r = 0;
    for (const char* row : rows) {
        for (int32_t c = 0; c < kMapSize && row[c] != '\0'; ++c) {
            const char ch = row[c];
            uint8_t code = 0;
            if (ch >= '0' && ch <= '9') code = static_cast<uint8_t>(ch - '0');
            if (ch >= 'a' && ch <= 'f') code = static_cast<uint8_t>(ch - 'a' + 10);
            level.tiles[r * kMapSize + c] = code;
        }
        if (++r == kMapSize) break;
    }
}

// Every tile set to the same code.
inline void FillTiles(Level& level, uint8_t code) {
    for (uint8_t& t : level.tiles) t = code;
}
