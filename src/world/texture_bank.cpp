// What the renderer derives from the texture bank (the column-by-column copies and the
// opaque spans of the rows), rebuilt whenever texels change.
#include "world/texture_bank.h"

namespace {

// Row by row, so the reads run through memory in order; the writes stride by a
// column, which the padding of kTextureColumnPitch spreads over the cache.
void Transpose(const uint32_t* rows, uint32_t* columns, uint32_t* halved) {
    for (int32_t v = 0; v < kTextureSize; ++v) {
        const uint32_t* row = rows + v * kTextureSize;
        for (int32_t u = 0; u < kTextureSize; ++u) {
            columns[u * kTextureColumnPitch + v] = row[u];
            halved[u * kTextureColumnPitch + v] = (row[u] & 0xFEFEFEu) >> 1;
        }
    }
    for (int32_t u = 0; u < kTextureSize; ++u) {
        columns[u * kTextureColumnPitch + kTextureSize] = columns[u * kTextureColumnPitch];
        halved[u * kTextureColumnPitch + kTextureSize] = halved[u * kTextureColumnPitch];
    }
}

void FindOpaqueSpans(const uint32_t* rows, uint8_t* first, uint8_t* last) {
    for (int32_t v = 0; v < kTextureSize; ++v) {
        const uint32_t* row = rows + v * kTextureSize;
        int32_t a = 0;
        while (a < kTextureSize && row[a] == TransparentKey) ++a;
        int32_t b = kTextureSize - 1;
        while (b > a && row[b] == TransparentKey) --b;
        const bool empty = a == kTextureSize;
        first[v] = static_cast<uint8_t>(empty ? 1 : a);
        last[v] = static_cast<uint8_t>(empty ? 0 : b);
    }
}

} // namespace

void UpdateDerivedTextures(TextureBank& bank) {
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        Transpose(bank.slots[s], bank.columns[ColumnsAsTheyAre][s], bank.columns[ColumnsHalved][s]);
        FindOpaqueSpans(bank.slots[s], bank.opaqueFirst[s], bank.opaqueLast[s]);
    }
    Transpose(bank.portalTexture, bank.columns[ColumnsAsTheyAre][kPortalColumns],
              bank.columns[ColumnsHalved][kPortalColumns]);
}
