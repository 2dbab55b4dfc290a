// SPDX-License-Identifier: MIT
// The one distance-shading rule every stage applies, with its constants: a texel is
// shown as it is nearer than depth 350, halved (each channel, top byte cleared) nearer
// than 700, and as one dark grey from 700 on. Faces crossed along y (side 1) are
// halved before the rule, so their texels reach the picture halved once or twice.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

constexpr int32_t kHalveDepth = 350; // from this depth on the texel is halved
constexpr int32_t kFillDepth = 700;  // from this depth on every texel is kFarShade
constexpr uint32_t kFarShade = 0x111111u;

inline uint32_t ShadeByDistance(uint32_t texel, int32_t depth) {
    if (depth < kHalveDepth) return texel;
    if (depth < kFillDepth) return fx::HalvePixel(texel);
    return kFarShade;
}

// What the rule makes of a white texel, by how many times it is halved: the sprite and
// glass passes tell the shading of a whole run from it.
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kWhiteHalved = fx::HalvePixel(kWhite);
constexpr uint32_t kWhiteQuartered = fx::HalvePixel(kWhiteHalved);

// How many halvings a texel of a face on `side` (0 or 1) at `depth` gets before
// kFillDepth: the side's, then the distance's.
constexpr int32_t Halvings(int32_t side, int32_t depth) {
    return side + (depth < kHalveDepth ? 0 : 1);
}
