// SPDX-License-Identifier: MIT
// The texture bank: 16 slots of 128x128 texels and the portal texture, each texel
// 0x00RRGGBB at index row * 128 + column, row 0 at the top of the picture, and a
// revision per picture that moves whenever its texels change, from which the renderer
// knows which of its own copies to derive again.
#pragma once

#include <cstdint>

constexpr int32_t kTextureSize = 128;
constexpr int32_t kTexelsPerTexture = kTextureSize * kTextureSize; // 16384
constexpr int32_t kTextureSlots = 16;
constexpr uint32_t kTransparentKey = 0x00FF00FF;   // sprites skip texels of exactly this value
constexpr int32_t kPortalRevision = kTextureSlots; // the portal texture's entry in `revision`

struct TextureBank {
    uint32_t slots[kTextureSlots][kTexelsPerTexture] = {};
    uint32_t portalTexture[kTexelsPerTexture] = {};
    uint32_t revision[kTextureSlots + 1] = {};
};

// Says that the texels of one slot (kPortalRevision: the portal texture) or of every
// picture changed.
inline void NoteTexelsChanged(TextureBank& bank, int32_t slot) {
    ++bank.revision[slot];
}
inline void NoteAllTexelsChanged(TextureBank& bank) {
    for (uint32_t& r : bank.revision) ++r;
}
