// The glass pass: lays each column's nearest glass face over the picture behind it,
// an opaque frame around a half-transparent pane with brighter diagonal bands.
#include "render/glass.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "render/wall_caster.h"

namespace {

constexpr int32_t kGlassSlot = 8;
constexpr uint32_t kTexelSpan = 128u << 16; // 128 texels in 16.16, spread over the face height
constexpr uint32_t kPaneFirst = 6;          // the frame is 6 texels wide on every edge
constexpr uint32_t kPaneLast = 121;         // 127 - 6
// Bit b set when (u + v) mod 64 = b lies on a band: 0..3 and 24..27.
constexpr uint64_t kBandBits = 0xFull | (0xFull << 24);

// A face's rows step a 16.16 texture position; its texel row is bits 16..22, so the
// texture repeats every 2^23 and the frame and pane rows of one repeat lie between
// fixed positions in it. Positions are kept in 64 bits: the 32-bit position the rows
// step wraps at 2^32, a multiple of the repeat, so the texel rows are the same.
constexpr uint64_t kRepeat = uint64_t{kTexelSpan};
constexpr uint64_t kPaneStart = uint64_t{kPaneFirst} << 16;
constexpr uint64_t kPaneEnd = uint64_t{kPaneLast + 1} << 16;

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

// The four ways a face column is shaded (side halving, then the distance rule), each
// giving a frame row's texel and the half of a pane row's texel that the blend adds.
// The halved column copy holds the first halving ready, so only the quarter shading
// halves anything per row.
struct KeepShade {
    const uint32_t* texels;
    const uint32_t* halved;
    uint32_t Frame(uint32_t v) const { return texels[v]; }
    uint32_t PaneHalf(uint32_t v) const { return halved[v]; }
};
struct HalveShade {
    const uint32_t* halved;
    uint32_t Frame(uint32_t v) const { return halved[v]; }
    uint32_t PaneHalf(uint32_t v) const { return fx::HalvePixel(halved[v]); }
};
struct QuarterShade {
    const uint32_t* halved;
    uint32_t Frame(uint32_t v) const { return fx::HalvePixel(halved[v]); }
    uint32_t PaneHalf(uint32_t v) const { return fx::HalvePixel(fx::HalvePixel(halved[v])); }
};
struct FillShade {
    uint32_t fill;
    uint32_t half;
    uint32_t Frame(uint32_t) const { return fill; }
    uint32_t PaneHalf(uint32_t) const { return half; }
};

// The rows of one face column still to draw: the position of the next row, that of
// the column's last row, and the step between rows (never 0 here).
struct FaceRows {
    uint32_t* pixel;
    uint64_t pos;
    uint64_t last;
    uint64_t step;
};

// Frame rows up to position `end`: the texel replaces the picture. `end` lies within
// the repeat holding `pos`, so the texel row needs no mask.
template <typename Shade> inline void FrameRun(FaceRows& r, uint64_t end, Shade shade) {
    for (; r.pos <= end; r.pos += r.step, r.pixel += kScreenWidth) {
        *r.pixel = shade.Frame(static_cast<uint32_t>(r.pos >> 16));
    }
}

// Pane rows up to position `end`: half the picture plus half the texel, tinted where
// bit (v mod 64) of `bands` is set.
template <typename Shade>
inline void PaneRun(FaceRows& r, uint64_t end, uint64_t bands, Shade shade) {
    for (; r.pos <= end; r.pos += r.step, r.pixel += kScreenWidth) {
        const uint32_t v = static_cast<uint32_t>(r.pos >> 16);
        const uint32_t blend = fx::HalvePixel(*r.pixel) + shade.PaneHalf(v);
        *r.pixel = ((bands >> (v & 63u)) & 1u) != 0 ? AddTint(blend) : blend;
    }
}

// One column of a glass face. The texel row only grows down the column, so within
// each repeat of the texture the rows fall into top frame rows, pane rows and bottom
// frame rows, drawn as three runs with no per-row range test. A column whose u lies
// in the frame is frame from top to bottom.
template <typename Shade>
inline void DrawFaceColumn(FaceRows r, bool paneColumn, uint64_t bands, Shade shade) {
    if (!paneColumn) {
        for (; r.pos <= r.last; r.pos += r.step, r.pixel += kScreenWidth) {
            *r.pixel = shade.Frame(static_cast<uint32_t>(r.pos >> 16) & 127u);
        }
        return;
    }
    while (r.pos <= r.last) {
        // Count positions from the start of the repeat holding this row.
        const uint64_t repeatStart = r.pos & ~(kRepeat - 1);
        r.pos -= repeatStart;
        r.last -= repeatStart;
        FrameRun(r, std::min(r.last, kPaneStart - 1), shade);
        PaneRun(r, std::min(r.last, kPaneEnd - 1), bands, shade);
        FrameRun(r, std::min(r.last, kRepeat - 1), shade);
    }
}

// A face taller than 2^23 rows has step 0, every row on one texel row; the wall
// caster never records one, but it is drawn as any other record would be.
template <typename Shade>
inline void DrawFlatColumn(uint32_t* pixel, int32_t rows, uint32_t v, bool paneColumn,
                           uint64_t bands, Shade shade) {
    const bool pane = paneColumn && v - kPaneFirst <= kPaneLast - kPaneFirst;
    for (; rows > 0; --rows, pixel += kScreenWidth) {
        if (pane) {
            const uint32_t blend = fx::HalvePixel(*pixel) + shade.PaneHalf(v);
            *pixel = ((bands >> (v & 63u)) & 1u) != 0 ? AddTint(blend) : blend;
        } else {
            *pixel = shade.Frame(v);
        }
    }
}

template <typename Shade>
inline void DrawColumn(uint32_t* pixel, int32_t rows, uint32_t pos, uint32_t step, bool paneColumn,
                       uint64_t bands, Shade shade) {
    if (step == 0) {
        DrawFlatColumn(pixel, rows, (pos >> 16) & 127u, paneColumn, bands, shade);
        return;
    }
    const uint64_t first = pos;
    const FaceRows r{pixel, first, first + uint64_t{step} * static_cast<uint32_t>(rows - 1), step};
    DrawFaceColumn(r, paneColumn, bands, shade);
}

} // namespace

void DrawGlass(Engine& e) {
    const uint32_t* texture = e.textures.columns[ColumnsAsTheyAre][kGlassSlot];
    const uint32_t* halvedTexture = e.textures.columns[ColumnsHalved][kGlassSlot];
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
        const int32_t rows = bottom - top + 1;
        if (rows <= 0) continue;
        const uint32_t u = static_cast<uint32_t>(glass.texColumn[x]) & 127u;
        const bool paneColumn = u >= kPaneFirst && u <= kPaneLast;
        // Bit j of the column's band pattern tells whether texel row v = j (mod 64)
        // is on a band: kBandBits turned right by u.
        const uint64_t bands = (kBandBits >> (u & 63u)) | (kBandBits << ((64u - u) & 63u));
        const uint32_t* column = texture + u * kTextureColumnPitch;
        const uint32_t* halved = halvedTexture + u * kTextureColumnPitch;
        const uint32_t step = kTexelSpan / static_cast<uint32_t>(height);
        const uint32_t pos =
            static_cast<uint32_t>(fx::Add(fx::Sub(top, kHorizonRow), height >> 1)) * step;
        uint32_t* pixel = pixels + top * kScreenWidth + x;
        // Side 1 halves the texel before the distance rule; what the two make of white
        // tells which of the four shadings this column gets.
        const bool side1 = glass.side[x] == 1;
        const uint32_t white = ShadeByDistance(side1 ? fx::HalvePixel(0xFFFFFFu) : 0xFFFFFFu, g);
        if (white == 0xFFFFFFu) {
            DrawColumn(pixel, rows, pos, step, paneColumn, bands, KeepShade{column, halved});
        } else if (white == 0x7F7F7Fu) {
            DrawColumn(pixel, rows, pos, step, paneColumn, bands, HalveShade{halved});
        } else if (white == 0x3F3F3Fu) {
            DrawColumn(pixel, rows, pos, step, paneColumn, bands, QuarterShade{halved});
        } else {
            DrawColumn(pixel, rows, pos, step, paneColumn, bands,
                       FillShade{white, fx::HalvePixel(white)});
        }
    }
}
