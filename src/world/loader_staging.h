// SPDX-License-Identifier: MIT
// Work tables of the level loader and the texture-pack reader: a file is read into
// these, checked, and only then copied into the live records.
#pragma once

#include <cstdint>

#include "world/texture_bank.h"
#include "world/world_state.h"

struct LoaderStaging {
    uint8_t tiles[kTileCount] = {};
    SpriteRecord sprites[kMaxSprites] = {};
    PortalRecord portals[kMaxPortals] = {};
    SceneEvent stagingEvents[kMaxEvents] = {};
    SceneMessage stagingMessages[kMaxMessages] = {};
    // Texels of a texture pack before any slot changes.
    uint32_t texturePackStaging[kTextureSlots][kTexelsPerTexture] = {};
};
