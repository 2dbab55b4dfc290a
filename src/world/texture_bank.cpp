// What the renderer derives from the texture bank (the column-by-column copies and the
// opaque spans of the rows), rebuilt whenever texels change.
#include "world/texture_bank.h"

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
    for (int32_t i = 0; i < kTexelsPerColumnTexture; ++i) halved[i] = (columns[i] & 0xFEFEFEu) >> 1;
}

void FindOpaqueSpans(TextureBank& bank, int32_t slot) {
    const uint32_t* rows = bank.slots[slot];
    int32_t slotFirst = kTextureSize;
    int32_t slotLast = -1;
    for (int32_t v = 0; v < kTextureSize; ++v) {
        const uint32_t* row = rows + v * kTextureSize;
        int32_t a = 0;
        while (a < kTextureSize && row[a] == TransparentKey) ++a;
        int32_t b = kTextureSize - 1;
        while (b > a && row[b] == TransparentKey) --b;
        const bool empty = a == kTextureSize;
        bank.opaqueFirst[slot][v] = static_cast<uint8_t>(empty ? 1 : a);
        bank.opaqueLast[slot][v] = static_cast<uint8_t>(empty ? 0 : b);
        int32_t u = a;
        while (u < b && row[u] != TransparentKey) ++u;
        bank.opaqueSolid[slot][v] = static_cast<uint8_t>(!empty && u == b);
        if (empty) continue;
        if (a < slotFirst) slotFirst = a;
        if (b > slotLast) slotLast = b;
    }
    const bool empty = slotLast < 0;
    bank.opaqueColumnFirst[slot] = static_cast<uint8_t>(empty ? 1 : slotFirst);
    bank.opaqueColumnLast[slot] = static_cast<uint8_t>(empty ? 0 : slotLast);
}

} // namespace

void UpdateDerivedTexture(TextureBank& bank, int32_t slot) {
    Transpose(bank.slots[slot], bank.columns[ColumnsAsTheyAre][slot],
              bank.columns[ColumnsHalved][slot]);
    FindOpaqueSpans(bank, slot);
}

void UpdateDerivedTextures(TextureBank& bank) {
    for (int32_t s = 0; s < kTextureSlots; ++s) UpdateDerivedTexture(bank, s);
    Transpose(bank.portalTexture, bank.columns[ColumnsAsTheyAre][kPortalColumns],
              bank.columns[ColumnsHalved][kPortalColumns]);
}
