// The column-by-column copy of the texture bank, rebuilt whenever texels change.
#include "world/texture_bank.h"

namespace {

void Transpose(const uint32_t* rows, uint32_t* columns) {
    for (int32_t u = 0; u < kTextureSize; ++u) {
        uint32_t* column = columns + u * kTextureColumnPitch;
        for (int32_t v = 0; v < kTextureSize; ++v) column[v] = rows[v * kTextureSize + u];
        column[kTextureSize] = column[0];
    }
}

} // namespace

void UpdateTextureColumns(TextureBank& bank) {
    for (int32_t s = 0; s < kTextureSlots; ++s) Transpose(bank.slots[s], bank.columns[s]);
    Transpose(bank.portalTexture, bank.columns[kPortalColumns]);
}
