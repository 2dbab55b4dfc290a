// SPDX-License-Identifier: MIT
// The reference glass pass: lays each column's nearest glass face over the picture
// behind it, an opaque frame around a half-transparent pane with brighter diagonal bands.
#include "reference/reference_renderer.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/render.h"
#include "render/shading.h"

namespace reference {

namespace {

constexpr int32_t kGlassSlot = 8;
constexpr uint32_t kTexelSpan = 128u << 16; // 128 texels in 16.16, spread over the face height
constexpr uint32_t kPaneFirst = 6;          // the frame is 6 texels wide on every edge
constexpr uint32_t kPaneLast = 121;         // 127 - 6
constexpr uint32_t kBandMask = 63;          // bands repeat every 64 texels along u + v

// Brighter diagonal bands: (u + v) mod 64 in 0..3 or 24..27.
inline bool OnBand(uint32_t u, uint32_t v) {
    const uint32_t b = (u + v) & kBandMask;
    return b <= 3 || (b >= 24 && b <= 27);
}

// Adds the band tint (0x20 red, 0x30 green, 0x40 blue) channel by channel, holding a
// channel at 255 rather than carrying into its neighbour. A blend of two halves is
// at most 0xFE per channel, so only a bright loaded glass texture reaches the limit.
inline uint32_t AddTint(uint32_t p) {
    uint32_t r = ((p >> 16) & 0xFFu) + 0x20u;
    uint32_t g = ((p >> 8) & 0xFFu) + 0x30u;
    uint32_t b = (p & 0xFFu) + 0x40u;
    if (r > 0xFFu) r = 0xFFu;
    if (g > 0xFFu) g = 0xFFu;
    if (b > 0xFFu) b = 0xFFu;
    return (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

} // namespace

void DrawGlass(Engine& e) {
    const uint32_t* texture = e.textures.slots[kGlassSlot];
    const GlassSpan& glass = e.glassSpan;
    uint32_t* pixels = e.frame.pixels;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int32_t g = glass.distance[x];
        if (g == 0) continue;
        const int32_t top = glass.top[x];
        const int32_t bottom = glass.bottom[x];
        const int32_t height = glass.height[x];
        // The wall caster never records these; refuse them rather than divide by
        // zero or write outside the picture.
        if (height <= 0 || top < 0 || bottom >= kScreenHeight) continue;
        const uint32_t u = static_cast<uint32_t>(glass.texColumn[x]) & 127u;
        const bool side1 = glass.side[x] == 1;
        const bool paneColumn = u >= kPaneFirst && u <= kPaneLast;
        const uint32_t step = kTexelSpan / static_cast<uint32_t>(height);
        uint32_t pos =
            static_cast<uint32_t>(fx::Add(fx::Sub(top, kHorizonRow), height >> 1)) * step;
        for (int32_t y = top; y <= bottom; ++y) {
            const uint32_t v = (pos >> 16) & 127u;
            uint32_t texel = texture[v * kTextureSize + u];
            if (side1) texel = fx::HalvePixel(texel);
            texel = ShadeByDistance(texel, g);
            uint32_t& pixel = pixels[y * kScreenWidth + x];
            if (paneColumn && v >= kPaneFirst && v <= kPaneLast) {
                uint32_t result = fx::HalvePixel(pixel) + fx::HalvePixel(texel);
                if (OnBand(u, v)) result = AddTint(result);
                pixel = result;
            } else {
                pixel = texel;
            }
            pos += step;
        }
    }
}

} // namespace reference
