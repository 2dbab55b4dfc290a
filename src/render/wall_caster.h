// The 3D view: background, one ray per column through the tile map, textured and
// shaded wall slices, the per-column depth and glass records, then the sprite and
// glass passes.
#pragma once

#include <cstdint>

struct Engine;

void RenderView(Engine& e);

// Unchanged below depth 350, halved below 700, 0x111111 from 700 on.
inline uint32_t ShadeByDistance(uint32_t texel, int32_t depth) {
    if (depth < 350) return texel;
    if (depth < 700) return (texel & 0xFEFEFEu) >> 1;
    return 0x111111u;
}
