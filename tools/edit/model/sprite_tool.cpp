// SPDX-License-Identifier: MIT
// The sprite tool's placement, hit test and limit.
#include "sprite_tool.h"

#include <algorithm>
#include <cmath>

#include "world/level_file.h"
#include "world/world_state.h"

namespace {

constexpr float kHitTiles = 0.4f;

} // namespace

SpritePlace SpriteToolPosition(float wx, float wy, bool free) {
    auto axis = [free](float w) {
        const int32_t v = static_cast<int32_t>(std::floor(w));
        const int32_t placed = free ? v : (v / kTileUnits) * kTileUnits + kTileUnits / 2;
        return std::clamp(placed, 0, static_cast<int32_t>(kMaxPosition));
    };
    // A mouse left of or above the map snaps to the first column or row, not past it.
    return {axis(std::max(0.0f, wx)), axis(std::max(0.0f, wy))};
}

int32_t SpriteAt(const LevelDocument& doc, float wx, float wy) {
    for (int32_t s = static_cast<int32_t>(doc.sprites.size()) - 1; s >= 0; --s) {
        SpriteRecord sp = doc.sprites[s];
        if (doc.version == 1) {
            sp.x >>= 16; // version 1 stores Fixed16 positions
            sp.y >>= 16;
        }
        if (std::fabs(static_cast<float>(sp.x) - wx) < kTileUnits * kHitTiles &&
            std::fabs(static_cast<float>(sp.y) - wy) < kTileUnits * kHitTiles) {
            return s;
        }
    }
    return -1;
}

int32_t PlaceSprite(LevelEdit& edit, SpritePlace at, uint32_t slot, int32_t scale,
                    std::string& refusal) {
    const size_t count = edit.doc().sprites.size();
    if (count >= static_cast<size_t>(kMaxSprites)) {
        refusal = std::to_string(count) + " of " + std::to_string(kMaxSprites) +
                  " sprites: delete one first";
        return -1;
    }
    refusal.clear();
    return edit.AddSprite(at.x, at.y, slot, scale);
}
