// The glass pass: lays each column's nearest glass face over the picture behind it,
// an opaque frame around a half-transparent pane with brighter diagonal bands.
#include "render/glass.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/wall_caster.h"

namespace {

constexpr int32_t kGlassSlot = 8;
constexpr uint32_t kTexelSpan = 128u << 16; // 128 texels in 16.16, spread over the face height
constexpr uint32_t kPaneFirst = 6;          // the frame is 6 texels wide on every edge
constexpr uint32_t kPaneLast = 121;         // 127 - 6
constexpr uint32_t kBandMask = 63;          // bands repeat every 64 texels along u + v
// Bit b set when (u + v) mod 64 = b lies on a band: 0..3 and 24..27.
constexpr uint64_t kBandBits = 0xFull | (0xFull << 24);

// Adds the band tint (0x20 red, 0x30 green, 0x40 blue) channel by channel, holding a
// channel at 255 rather than carrying into its neighbour. A blend of two halves is
// at most 0xFE per channel, so only a bright loaded glass texture reaches the limit.
inline uint32_t AddTint(uint32_t p) {
    uint32_t r = ((p >> 16) & 0xFFu) + 0x20u;
    uint32_t g = ((p >> 8) & 0xFFu) + 0x30u;
    uint32_t b = (p & 0xFFu) + 0x40u;
    r = r > 0xFFu ? 0xFFu : r;
    g = g > 0xFFu ? 0xFFu : g;
    b = b > 0xFFu ? 0xFFu : b;
    return (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The side halving and the distance rule of a column, as ((t AND mask) >> shift) OR
// constant; they are the same for every texel of the column.
struct ColumnShade {
    uint32_t mask;
    uint32_t shift;
    uint32_t constant;
};

inline ColumnShade ShadeOf(bool side1, int32_t distance) {
    const uint32_t white = ShadeByDistance(side1 ? fx::HalvePixel(0xFFFFFFu) : 0xFFFFFFu, distance);
    if (white == 0xFFFFFFu) return {0xFFFFFFFFu, 0, 0};
    if (white == 0x7F7F7Fu) return {0xFEFEFEu, 1, 0};
    if (white == 0x3F3F3Fu) return {0xFCFCFCu, 2, 0};
    return {0, 0, white};
}

} // namespace

void DrawGlass(Engine& e) {
    const uint32_t* texture = e.textures.columns[ColumnsAsTheyAre][kGlassSlot];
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
        const uint32_t* column = texture + u * kTextureColumnPitch;
        const ColumnShade shade = ShadeOf(glass.side[x] == 1, g);
        const bool paneColumn = u >= kPaneFirst && u <= kPaneLast;
        const uint32_t step = kTexelSpan / static_cast<uint32_t>(height);
        uint32_t pos =
            static_cast<uint32_t>(fx::Add(fx::Sub(top, kHorizonRow), height >> 1)) * step;
        uint32_t* pixel = pixels + top * kScreenWidth + x;
        for (int32_t y = top; y <= bottom; ++y, pos += step, pixel += kScreenWidth) {
            const uint32_t v = (pos >> 16) & 127u;
            const uint32_t texel = ((column[v] & shade.mask) >> shade.shift) | shade.constant;
            if (paneColumn && v - kPaneFirst <= kPaneLast - kPaneFirst) {
                const uint32_t blend = fx::HalvePixel(*pixel) + fx::HalvePixel(texel);
                const bool band = ((kBandBits >> ((u + v) & kBandMask)) & 1u) != 0;
                *pixel = band ? AddTint(blend) : blend;
            } else {
                *pixel = texel;
            }
        }
    }
}
