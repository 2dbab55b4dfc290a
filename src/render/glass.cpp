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
// at most 0xFE per channel with a clear top byte, so only a bright loaded glass
// texture reaches the limit. The tint has no channel's top bit set: adding it to the
// low seven bits cannot carry out of a channel, and a channel overflows exactly when
// its top bit and that sum's top bit are both set.
constexpr uint32_t kTint = 0x203040u;
constexpr uint32_t kChannelTops = 0x808080u;
inline uint32_t AddTint(uint32_t blend) {
    const uint32_t low = (blend & 0x7F7F7Fu) + kTint;
    const uint32_t overflow = (blend & low & kChannelTops) >> 7; // 1 in each full channel
    return (low ^ (blend & kChannelTops)) | (overflow * 0xFFu);
}

// One column of a glass face: the frame rows replace the picture, the pane rows blend
// with it; `shade` is the column's side halving and distance rule.
template <typename Shade>
inline void DrawGlassColumn(uint32_t* pixel, int32_t rows, const uint32_t* column, uint32_t u,
                            uint32_t pos, uint32_t step, Shade shade) {
    const bool paneColumn = u >= kPaneFirst && u <= kPaneLast;
    for (; rows > 0; --rows, pos += step, pixel += kScreenWidth) {
        const uint32_t v = (pos >> 16) & 127u;
        const uint32_t texel = shade(column[v]);
        if (paneColumn && v - kPaneFirst <= kPaneLast - kPaneFirst) {
            const uint32_t blend = fx::HalvePixel(*pixel) + fx::HalvePixel(texel);
            const bool band = ((kBandBits >> ((u + v) & kBandMask)) & 1u) != 0;
            *pixel = band ? AddTint(blend) : blend;
        } else {
            *pixel = texel;
        }
    }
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
        const uint32_t step = kTexelSpan / static_cast<uint32_t>(height);
        const uint32_t pos =
            static_cast<uint32_t>(fx::Add(fx::Sub(top, kHorizonRow), height >> 1)) * step;
        uint32_t* pixel = pixels + top * kScreenWidth + x;
        const int32_t rows = bottom - top + 1;
        // Side 1 halves the texel before the distance rule; what the two make of white
        // tells which of the four shadings this column gets.
        const bool side1 = glass.side[x] == 1;
        const uint32_t white = ShadeByDistance(side1 ? fx::HalvePixel(0xFFFFFFu) : 0xFFFFFFu, g);
        if (white == 0xFFFFFFu) {
            DrawGlassColumn(pixel, rows, column, u, pos, step, [](uint32_t t) { return t; });
        } else if (white == 0x7F7F7Fu) {
            DrawGlassColumn(pixel, rows, column, u, pos, step,
                            [](uint32_t t) { return fx::HalvePixel(t); });
        } else if (white == 0x3F3F3Fu) {
            DrawGlassColumn(pixel, rows, column, u, pos, step,
                            [](uint32_t t) { return fx::HalvePixel(fx::HalvePixel(t)); });
        } else {
            DrawGlassColumn(pixel, rows, column, u, pos, step, [white](uint32_t) { return white; });
        }
    }
}
