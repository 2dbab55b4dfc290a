// SPDX-License-Identifier: MIT
// The sprite tool's rules: where a click puts a sprite (the tile's centre, or exactly
// under the mouse with Alt), which sprite a click is on, and the refusal at the limit.
#pragma once

#include <cstdint>
#include <string>

#include "level_edit.h"

struct SpritePlace {
    int32_t x = 0, y = 0; // world units
};

// The position for the mouse at world (wx, wy): the centre of its tile unless `free`,
// inside the map either way.
SpritePlace SpriteToolPosition(float wx, float wy, bool free);

// The top-most sprite within 0.4 tiles of (wx, wy) on both axes, or -1.
int32_t SpriteAt(const LevelDocument& doc, float wx, float wy);

// Adds a sprite with picture `slot` and Fixed16 `scale` at `at`, as one undo step; at
// the limit nothing changes, -1 is returned and `refusal` says why.
int32_t PlaceSprite(LevelEdit& edit, SpritePlace at, uint32_t slot, int32_t scale,
                    std::string& refusal);
