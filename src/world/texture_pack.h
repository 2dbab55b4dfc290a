// SPDX-License-Identifier: MIT
// The texture pack that may replace the first texture slots at start.
#pragma once

#include <cstdint>

#include "world/texture_bank.h"

struct Engine;

// Lays the first `count` slots of a checked pack over the bank; the other slots and the
// portal texture keep what they hold. The game at start and the tools do the same.
void ApplyTexturePack(const uint32_t (&pack)[kTextureSlots][kTexelsPerTexture], uint32_t count,
                      TextureBank& bank);

// 1 when the pack at assets\textures\texturepack.bin was applied, 0 otherwise.
uint32_t LoadTexturePack(Engine& e);
