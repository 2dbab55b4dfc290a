// The texture pack that may replace the first texture slots at start.
#pragma once

#include <cstdint>

struct Engine;

// 1 when the pack at assets\textures\texturepack.bin was applied, 0 otherwise.
uint32_t LoadTexturePack(Engine& e);
