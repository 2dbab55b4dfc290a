// SPDX-License-Identifier: MIT
// What the renderer derives from the texture bank: the pictures column by column, as
// they are and halved, which it walks down a screen column at a time, and the opaque
// span of every texture row, which bounds the sprite rows it visits, with whether the
// key shows inside it. Rebuilt at the start of a frame for every slot whose revision
// in the bank moved since, so whoever changes texels only says so to the bank.
#pragma once

#include <cstdint>

#include "world/texture_bank.h"

// A texture column is 128 texels top to bottom and a copy of its first texel, so a
// walk whose position reaches row 128 (the end of a slice) wraps without a mask.
constexpr int32_t kTextureColumnPitch = kTextureSize + 1;
constexpr int32_t kTexelsPerColumnTexture = kTextureSize * kTextureColumnPitch;
constexpr int32_t kPortalColumns = kPortalRevision; // the portal's index in `columns`
constexpr int32_t kColumnTextures = kTextureSlots + 1;
enum ColumnCopy : int32_t { ColumnsAsTheyAre = 0, ColumnsHalved = 1 };

struct DerivedTextures {
    // columns[c][s][u * kTextureColumnPitch + v] is texel (v, u) of slot s, entry 16
    // the portal texture; copy c = ColumnsHalved holds each texel halved
    // ((t AND 0xFEFEFE) >> 1), as side-1 faces and the middle distances show it.
    uint32_t columns[2][kColumnTextures][kTexelsPerColumnTexture] = {};
    // The first and last texture column of row v of slot s that is not kTransparentKey;
    // first > last when the whole row is.
    uint8_t opaqueFirst[kTextureSlots][kTextureSize] = {};
    uint8_t opaqueLast[kTextureSlots][kTextureSize] = {};
    // 1 when no texel of that span is kTransparentKey, so a sprite row draws the span
    // without testing each texel; 0 when it holds the key or the row has no span.
    uint8_t opaqueSolid[kTextureSlots][kTextureSize] = {};
    // The first and last texture column opaque in any row of slot s: no sprite of the
    // slot shows a texel outside them. first > last when the slot is all key.
    uint8_t opaqueColumnFirst[kTextureSlots] = {};
    uint8_t opaqueColumnLast[kTextureSlots] = {};
    // The bank's revision of each entry when it was last derived; nothing is derived
    // until `built`.
    uint32_t revision[kColumnTextures] = {};
    bool built = false;
};

// Derives again every entry whose texels changed since it was derived (every entry the
// first time).
void RefreshDerivedTextures(const TextureBank& bank, DerivedTextures& derived);
