// SPDX-License-Identifier: MIT
// The generated pictures of every texture slot and of the portal texture.
#pragma once

#include "world/texture_bank.h"

// The slots from 10 on hold the generated sprite pictures and, after them, see-through
// fill; a texture pack may replace any of them.
constexpr int32_t kFirstSpriteSlot = 10;
constexpr int32_t kLampSlot = 10;
constexpr int32_t kBarrelSlot = 11;
constexpr int32_t kPillarSlot = 12;

void GenerateTextures(TextureBank& bank);
void GenerateSpriteTextures(TextureBank& bank); // step 2 of GenerateTextures
