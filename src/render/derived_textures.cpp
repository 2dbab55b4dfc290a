// SPDX-License-Identifier: MIT
// The renderer's copies of the texture bank (column by column, halved, the opaque
// spans of the rows), derived again for the slots whose texels changed.
#include "render/derived_textures.h"

#include "engine/fixed.h"

namespace {

// Eight rows at a time, so both the reads and the writes go eight texels to a cache
// line; the halved copy is then one pass in memory order.
void Transpose(const uint32_t* rows, uint32_t* columns, uint32_t* halved) {
    constexpr int32_t kBand = 8;
    for (int32_t v0 = 0; v0 < kTextureSize; v0 += kBand) {
        for (int32_t u = 0; u < kTextureSize; ++u) {
            uint32_t* column = columns + u * kTextureColumnPitch + v0;
            for (int32_t k = 0; k < kBand; ++k) column[k] = rows[(v0 + k) * kTextureSize + u];
        }
    }
    for (int32_t u = 0; u < kTextureSize; ++u) {
        columns[u * kTextureColumnPitch + kTextureSize] = columns[u * kTextureColumnPitch];
    }
    for (int32_t i = 0; i < kTexelsPerColumnTexture; ++i) halved[i] = fx::HalvePixel(columns[i]);
}

void FindOpaqueSpans(const uint32_t* rows, DerivedTextures& d, int32_t slot) {
    int32_t slotFirst = kTextureSize;
    int32_t slotLast = -1;
    for (int32_t v = 0; v < kTextureSize; ++v) {
        const uint32_t* row = rows + v * kTextureSize;
        int32_t a = 0;
        while (a < kTextureSize && row[a] == kTransparentKey) ++a;
        int32_t b = kTextureSize - 1;
        while (b > a && row[b] == kTransparentKey) --b;
        const bool empty = a == kTextureSize;
        d.opaqueFirst[slot][v] = static_cast<uint8_t>(empty ? 1 : a);
        d.opaqueLast[slot][v] = static_cast<uint8_t>(empty ? 0 : b);
        int32_t u = a;
        while (u < b && row[u] != kTransparentKey) ++u;
        d.opaqueSolid[slot][v] = static_cast<uint8_t>(!empty && u == b);
        if (empty) continue;
        if (a < slotFirst) slotFirst = a;
        if (b > slotLast) slotLast = b;
    }
    const bool empty = slotLast < 0;
    d.opaqueColumnFirst[slot] = static_cast<uint8_t>(empty ? 1 : slotFirst);
    d.opaqueColumnLast[slot] = static_cast<uint8_t>(empty ? 0 : slotLast);
}

} // namespace

void RefreshDerivedTextures(const TextureBank& bank, DerivedTextures& derived) {
    for (int32_t s = 0; s < kColumnTextures; ++s) {
        if (derived.built && derived.revision[s] == bank.revision[s]) continue;
        const uint32_t* rows = s == kPortalColumns ? bank.portalTexture : bank.slots[s];
        Transpose(rows, derived.columns[ColumnsAsTheyAre][s], derived.columns[ColumnsHalved][s]);
        if (s != kPortalColumns) FindOpaqueSpans(rows, derived, s);
        derived.revision[s] = bank.revision[s];
    }
    derived.built = true;
}
