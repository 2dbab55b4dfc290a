// The column-by-column copy of the texture bank, rebuilt whenever texels change.
#include "world/texture_bank.h"

namespace {

// Row by row, so the reads run through memory in order; the writes stride by a
// column, which the padding of kTextureColumnPitch spreads over the cache.
void Transpose(const uint32_t* rows, uint32_t* columns) {
    for (int32_t v = 0; v < kTextureSize; ++v) {
        const uint32_t* row = rows + v * kTextureSize;
        for (int32_t u = 0; u < kTextureSize; ++u) columns[u * kTextureColumnPitch + v] = row[u];
    }
    for (int32_t u = 0; u < kTextureSize; ++u) {
        columns[u * kTextureColumnPitch + kTextureSize] = columns[u * kTextureColumnPitch];
    }
}

} // namespace

void UpdateTextureColumns(TextureBank& bank) {
    for (int32_t s = 0; s < kTextureSlots; ++s) Transpose(bank.slots[s], bank.columns[s]);
    Transpose(bank.portalTexture, bank.columns[kPortalColumns]);
}
