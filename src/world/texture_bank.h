// The texture bank: 16 slots of 128x128 texels and the portal texture, each texel
// 0x00RRGGBB at index row * 128 + column, row 0 at the top of the picture. Beside them
// what the renderer derives from them: the pictures column by column, as they are and
// halved, which it walks down a screen column at a time, and the opaque span of every texture row,
// which bounds the sprite rows it visits, with whether the key shows inside it. Whoever changes
// texels calls UpdateDerivedTextures afterwards.
#pragma once

#include <cstdint>

constexpr int32_t kTextureSize = 128;
constexpr int32_t kTexelsPerTexture = kTextureSize * kTextureSize; // 16384
constexpr int32_t kTextureSlots = 16;
constexpr uint32_t TransparentKey = 0x00FF00FF; // sprites skip texels of exactly this value

// A texture column is 128 texels top to bottom and a copy of its first texel, so a
// walk whose position reaches row 128 (the end of a slice) wraps without a mask.
constexpr int32_t kTextureColumnPitch = kTextureSize + 1;
constexpr int32_t kTexelsPerColumnTexture = kTextureSize * kTextureColumnPitch;
constexpr int32_t kPortalColumns = kTextureSlots; // the portal's index in `columns`
constexpr int32_t kColumnTextures = kTextureSlots + 1;
enum ColumnCopy : int32_t { ColumnsAsTheyAre = 0, ColumnsHalved = 1 };

struct TextureBank {
    uint32_t slots[kTextureSlots][kTexelsPerTexture] = {};
    uint32_t portalTexture[kTexelsPerTexture] = {};
    // columns[c][s][u * kTextureColumnPitch + v] is texel (v, u) of slot s, entry 16
    // the portal texture; copy c = ColumnsHalved holds each texel halved
    // ((t AND 0xFEFEFE) >> 1), as side-1 faces and the middle distances show it.
    uint32_t columns[2][kColumnTextures][kTexelsPerColumnTexture] = {};
    // The first and last texture column of row v of slot s that is not TransparentKey;
    // first > last when the whole row is.
    uint8_t opaqueFirst[kTextureSlots][kTextureSize] = {};
    uint8_t opaqueLast[kTextureSlots][kTextureSize] = {};
    // 1 when no texel of that span is TransparentKey, so a sprite row draws the span
    // without testing each texel; 0 when it holds the key or the row has no span.
    uint8_t opaqueSolid[kTextureSlots][kTextureSize] = {};
    // The first and last texture column opaque in any row of slot s: no sprite of the
    // slot shows a texel outside them. first > last when the slot is all key.
    uint8_t opaqueColumnFirst[kTextureSlots] = {};
    uint8_t opaqueColumnLast[kTextureSlots] = {};
};

// Rebuilds `columns` and the opaque spans of rows and slots from the slots and the portal
// texture, or from one slot.
void UpdateDerivedTextures(TextureBank& bank);
void UpdateDerivedTexture(TextureBank& bank, int32_t slot);
