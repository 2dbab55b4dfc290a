// The texture bank: 16 slots of 128x128 texels and the portal texture, each texel
// 0x00RRGGBB at index row * 128 + column, row 0 at the top of the picture.
#pragma once

#include <cstdint>

constexpr int32_t kTextureSize = 128;
constexpr int32_t kTexelsPerTexture = kTextureSize * kTextureSize; // 16384
constexpr int32_t kTextureSlots = 16;
constexpr uint32_t TransparentKey = 0x00FF00FF; // sprites skip texels of exactly this value

struct TextureBank {
    uint32_t slots[kTextureSlots][kTexelsPerTexture] = {};
    uint32_t portalTexture[kTexelsPerTexture] = {};
};
