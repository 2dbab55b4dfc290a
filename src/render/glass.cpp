// SPDX-License-Identifier: MIT
// The glass pass: lays each column's nearest glass face over the picture behind it,
// an opaque frame around a half-transparent pane with brighter diagonal bands.
#include "render/glass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/fixed.h"
#include "render/projection.h"
#include "render/shading.h"
#include "world/world_state.h"

namespace {

// A glass face shows the texture of its tile code, as every wall face does.
constexpr int32_t kGlassSlot = TileGlass;
static_assert(kGlassSlot < kTextureSlots);
constexpr uint32_t kPaneFirst = 6;  // the frame is 6 texels wide on every edge
constexpr uint32_t kPaneLast = 121; // 127 - 6
// Bit b set when (u + v) mod 64 = b lies on a band: 0..3 and 24..27.
constexpr uint64_t kBandBits = 0xFull | (0xFull << 24);

// A face's rows step a 16.16 texture position; its texel row is bits 16..22, so the
// texture repeats every 2^23 and the frame and pane rows of one repeat lie between
// fixed positions in it. Positions are kept in 64 bits: the 32-bit position the rows
// step wraps at 2^32, a multiple of the repeat, so the texel rows are the same.
constexpr uint64_t kRepeat = uint64_t{kTextureSpan};
constexpr uint64_t kPaneStart = uint64_t{kPaneFirst} << 16;
constexpr uint64_t kPaneEnd = uint64_t{kPaneLast + 1} << 16;

// What the pass reads and writes: the frame's glass record, the renderer's column copies
// of the glass texture, and the picture it blends the panes over.
struct GlassView {
    const GlassSpan& glass;
    const DerivedTextures& textures;
    Framebuffer& frame;
};

// The band tint: 0x20 red, 0x30 green, 0x40 blue.
constexpr uint32_t kTint = 0x203040u;

// The pixels of one row of one column (uint32_t) or of two neighbouring columns that
// show the same rows of the face (uint64_t, both read and written at once). Every
// operation works channel by channel, so it serves both.
template <typename T> struct Lanes;
template <> struct Lanes<uint32_t> {
    static constexpr int32_t kCount = 1;
    static constexpr uint32_t kSpread = 1u; // one lane's value to every lane
    static uint32_t Load(const uint32_t* p) { return *p; }
    static void Store(uint32_t* p, uint32_t v) { *p = v; }
    // The texel of texture row v of each lane's column.
    static uint32_t Gather(const uint32_t* const* columns, uint32_t v) { return columns[0][v]; }
};
template <> struct Lanes<uint64_t> {
    static constexpr int32_t kCount = 2;
    static constexpr uint64_t kSpread = 0x100000001ull;
    // Where the left column's pixel lies in a pair read from memory.
    static constexpr int kLeftShift = std::endian::native == std::endian::little ? 0 : 32;
    static uint64_t Load(const uint32_t* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void Store(uint32_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }
    static uint64_t Gather(const uint32_t* const* columns, uint32_t v) {
        return uint64_t{columns[0][v]} << kLeftShift | uint64_t{columns[1][v]} << (32 - kLeftShift);
    }
    // A value for lane `lane` (0 the left column) in place in a pair.
    static constexpr uint64_t InLane(uint32_t value, int32_t lane) {
        return uint64_t{value} << (lane == 0 ? kLeftShift : 32 - kLeftShift);
    }
};

// Each channel halved, top bytes cleared.
template <typename T> constexpr T Halve(T p) {
    return (p & (T{0xFEFEFEu} * Lanes<T>::kSpread)) >> 1;
}

// Adds `tint` channel by channel, holding a channel at 255 rather than carrying into
// its neighbour. A blend of two halves is at most 0xFE per channel with a clear top
// byte, so only a bright loaded glass texture reaches the limit. No channel of the
// tint has its top bit set: adding it to the low seven bits cannot carry out of a
// channel, and a channel overflows exactly when its top bit and that sum's top bit
// are both set. A tint of 0 leaves the blend as it is.
template <typename T> inline T AddTint(T blend, T tint) {
    constexpr T kLow = (T{0xFEFEFEu} * Lanes<T>::kSpread) >> 1;
    constexpr T kTops = T{0x808080u} * Lanes<T>::kSpread;
    const T low = (blend & kLow) + tint;
    const T overflow = (blend & low & kTops) >> 7; // 1 in each full channel
    return (low ^ (blend & kTops)) | (overflow * 0xFFu);
}

// The four ways a face column is shaded (side halving, then the distance rule).
enum class Shading { Keep, Halve, Quarter, Fill };

// What the rows of a face read: a frame row's texels and the halves of a pane row's
// texels that the blend adds, for the word's lanes. The halved column copy holds the first halving
// ready, so only the quarter shading halves anything per row.
template <typename T, Shading S> struct FaceTexels {
    static constexpr int32_t kLanes = Lanes<T>::kCount;
    const uint32_t* texels[kLanes];
    const uint32_t* halved[kLanes];
    T fill; // the Fill shading's frame texel, and its half
    T fillHalf;

    T Frame(uint32_t v) const {
        if constexpr (S == Shading::Keep) return Lanes<T>::Gather(texels, v);
        if constexpr (S == Shading::Halve) return Lanes<T>::Gather(halved, v);
        if constexpr (S == Shading::Quarter) return Halve(Lanes<T>::Gather(halved, v));
        if constexpr (S == Shading::Fill) return fill;
    }
    T PaneHalf(uint32_t v) const {
        if constexpr (S == Shading::Keep) return Lanes<T>::Gather(halved, v);
        if constexpr (S == Shading::Halve) return Halve(Lanes<T>::Gather(halved, v));
        if constexpr (S == Shading::Quarter) return Halve(Halve(Lanes<T>::Gather(halved, v)));
        if constexpr (S == Shading::Fill) return fillHalf;
    }
};

// Which texture rows lie on a band in each lane's column: bit j of bands[lane] is set
// when row v = j (mod 64) does; anyBand is the union over the lanes.
struct BandPattern {
    uint64_t bands[2];
    uint64_t anyBand;
};

// The tint of a pair by which of its columns is on a band: neither, the left, the
// right, both.
constexpr uint64_t kLeftTint = Lanes<uint64_t>::InLane(kTint, 0);
constexpr uint64_t kRightTint = Lanes<uint64_t>::InLane(kTint, 1);
constexpr uint64_t kPairTints[4] = {0, kLeftTint, kRightTint, kLeftTint | kRightTint};

// A pane row of a pair on a band of one or both columns, whose band patterns are
// bands[0] and bands[1]. Out of line: the row loop then keeps its own values in
// registers, and few rows come here.
[[gnu::noinline]] uint64_t TintPair(uint64_t blend, uint64_t pos, const uint64_t* bands) {
    const uint32_t j = static_cast<uint32_t>(pos >> 16) & 63u;
    const uint32_t which = ((bands[0] >> j) & 1u) | (((bands[1] >> j) & 1u) << 1);
    return AddTint(blend, kPairTints[which]);
}

template <typename T> inline T AddBandTint(T blend, uint64_t pos, const BandPattern& bands) {
    if constexpr (Lanes<T>::kCount == 1) {
        return AddTint(blend, kTint);
    } else {
        return TintPair(blend, pos, bands.bands);
    }
}

// The rows of a face still to draw: the picture at the next row, that row's texture
// position, the position of the last row, and the step between rows (never 0 here).
struct FaceRows {
    uint32_t* pixel;
    uint64_t pos;
    uint64_t last;
    uint64_t step;
};

// Frame rows up to position `end`: the texels replace the picture. `end` lies within
// the repeat holding the position, so the texel row needs no mask.
template <typename T, Shading S>
inline void FrameRun(FaceRows& r, uint64_t end, const FaceTexels<T, S>& tex) {
    for (; r.pos <= end; r.pos += r.step, r.pixel += kScreenWidth) {
        const uint32_t v = static_cast<uint32_t>(r.pos >> 16);
        Lanes<T>::Store(r.pixel, tex.Frame(v));
    }
}

// Pane rows up to position `end`: half the picture plus half the texel, tinted on the
// bands.
template <typename T, Shading S>
inline void PaneRun(FaceRows& r, uint64_t end, const FaceTexels<T, S>& tex,
                    const BandPattern& bands) {
    for (; r.pos <= end; r.pos += r.step, r.pixel += kScreenWidth) {
        const uint32_t v = static_cast<uint32_t>(r.pos >> 16);
        T blend = Halve(Lanes<T>::Load(r.pixel)) + tex.PaneHalf(v);
        if (((bands.anyBand >> (v & 63u)) & 1u) != 0) [[unlikely]] {
            blend = AddBandTint(blend, r.pos, bands);
        }
        Lanes<T>::Store(r.pixel, blend);
    }
}

// The rows of a face. The texel row only grows down the screen, so within each repeat
// of the texture the rows fall into top frame rows, pane rows and bottom frame rows,
// drawn as three runs with no per-row range test. Columns whose u lies in the frame
// are frame from top to bottom.
template <typename T, Shading S>
inline void DrawFaceRows(FaceRows r, bool paneColumns, const FaceTexels<T, S>& tex,
                         const BandPattern& bands) {
    if (!paneColumns) {
        for (; r.pos <= r.last; r.pos += r.step, r.pixel += kScreenWidth) {
            const uint32_t v = static_cast<uint32_t>(r.pos >> 16) & 127u;
            Lanes<T>::Store(r.pixel, tex.Frame(v));
        }
        return;
    }
    while (r.pos <= r.last) {
        // Count positions from the start of the repeat holding this row.
        const uint64_t repeatStart = r.pos & ~(kRepeat - 1);
        r.pos -= repeatStart;
        r.last -= repeatStart;
        FrameRun(r, std::min(r.last, kPaneStart - 1), tex);
        PaneRun(r, std::min(r.last, kPaneEnd - 1), tex, bands);
        FrameRun(r, std::min(r.last, kRepeat - 1), tex);
    }
}

// Bit j set when texture row j (mod 64) of column u lies on a band: kBandBits turned
// right by u.
uint64_t BandsOf(uint32_t u) {
    return std::rotr(kBandBits, static_cast<int>(u & 63u));
}

bool PaneColumn(uint32_t u) {
    return u >= kPaneFirst && u <= kPaneLast;
}

// Neighbouring columns whose glass records show the same rows of the face with the
// same shading: columns x0 .. x1 - 1, rows top .. bottom.
struct FaceRun {
    int32_t x0;
    int32_t x1;
    int32_t top;
    int32_t bottom;
    int32_t height;
    uint32_t white; // what the run's shading makes of a white texel
};

// Draws one column or a pair of a run, with texture columns u[0] on.
template <typename T, Shading S>
inline void DrawLanes(const GlassView& v, const FaceRows& rows, const uint32_t* u, uint32_t fill) {
    FaceTexels<T, S> tex{};
    BandPattern bands{};
    for (int32_t lane = 0; lane < Lanes<T>::kCount; ++lane) {
        const uint32_t offset = u[lane] * kTextureColumnPitch;
        tex.texels[lane] = v.textures.columns[ColumnsAsTheyAre][kGlassSlot] + offset;
        tex.halved[lane] = v.textures.columns[ColumnsHalved][kGlassSlot] + offset;
        bands.bands[lane] = BandsOf(u[lane]);
        bands.anyBand |= bands.bands[lane];
    }
    if constexpr (S == Shading::Fill) {
        tex.fill = T{fill} * Lanes<T>::kSpread;
        tex.fillHalf = Halve(tex.fill);
    }
    DrawFaceRows(rows, PaneColumn(u[0]), tex, bands);
}

// Draws a run two columns at a time where both are frame or both pane, one at a time
// elsewhere. The texture position and step are the run's.
template <Shading S> void DrawRun(const GlassView& v, const FaceRun& run) {
    const GlassSpan& glass = v.glass;
    const int32_t rows = run.bottom - run.top + 1;
    uint32_t* row = v.frame.pixels + run.top * kScreenWidth;
    const uint32_t step = kTextureSpan / static_cast<uint32_t>(run.height);
    if (step == 0) {
        // A face over 2^23 rows high: every row reads texel row 0, which is frame.
        for (int32_t x = run.x0; x < run.x1; ++x) {
            const uint32_t u = static_cast<uint32_t>(glass.texColumn[x]) & 127u;
            const FaceTexels<uint32_t, S> tex{
                {v.textures.columns[ColumnsAsTheyAre][kGlassSlot] + u * kTextureColumnPitch},
                {v.textures.columns[ColumnsHalved][kGlassSlot] + u * kTextureColumnPitch},
                run.white,
                0};
            for (int32_t y = 0; y < rows; ++y) row[y * kScreenWidth + x] = tex.Frame(0);
        }
        return;
    }
    const uint32_t pos =
        static_cast<uint32_t>(fx::Add(fx::Sub(run.top, kHorizonRow), run.height >> 1)) * step;
    const uint64_t first = pos;
    const uint64_t last = first + uint64_t{step} * static_cast<uint32_t>(rows - 1);
    for (int32_t x = run.x0; x < run.x1;) {
        const FaceRows r{row + x, first, last, step};
        // Whether the next column shares this one's frame or pane.
        const uint32_t u[2] = {static_cast<uint32_t>(glass.texColumn[x]) & 127u,
                               x + 1 < run.x1 ? static_cast<uint32_t>(glass.texColumn[x + 1]) & 127u
                                              : 0u};
        if (x + 1 < run.x1 && PaneColumn(u[1]) == PaneColumn(u[0])) {
            DrawLanes<uint64_t, S>(v, r, u, run.white);
            x += 2;
        } else {
            DrawLanes<uint32_t, S>(v, r, u, run.white);
            ++x;
        }
    }
}

// What the side and distance rules make of a white texel.
uint32_t ShadedWhite(const GlassSpan& glass, int32_t x) {
    const bool side1 = glass.side[x] == 1;
    return ShadeByDistance(side1 ? kWhiteHalved : kWhite, glass.distance[x]);
}

} // namespace

void DrawGlass(const GlassSpan& glass, const DerivedTextures& textures, Framebuffer& frame) {
    const GlassView v{glass, textures, frame};
    for (int32_t x = 0; x < kScreenWidth;) {
        if (glass.distance[x] == 0) {
            ++x;
            continue;
        }
        FaceRun run{
            x, x + 1, glass.top[x], glass.bottom[x], glass.height[x], ShadedWhite(glass, x)};
        // The wall caster never records these; refuse them rather than divide by zero
        // or write outside the picture.
        if (run.height <= 0 || run.top < 0 || run.bottom >= kScreenHeight || run.bottom < run.top) {
            ++x;
            continue;
        }
        while (run.x1 < kScreenWidth && glass.distance[run.x1] != 0 &&
               glass.top[run.x1] == run.top && glass.bottom[run.x1] == run.bottom &&
               glass.height[run.x1] == run.height && ShadedWhite(glass, run.x1) == run.white) {
            ++run.x1;
        }
        // Side 1 halves the texel before the distance rule; what the two make of white
        // tells which of the four shadings the run gets.
        if (run.white == kWhite) {
            DrawRun<Shading::Keep>(v, run);
        } else if (run.white == kWhiteHalved) {
            DrawRun<Shading::Halve>(v, run);
        } else if (run.white == kWhiteQuartered) {
            DrawRun<Shading::Quarter>(v, run);
        } else {
            DrawRun<Shading::Fill>(v, run);
        }
        x = run.x1;
    }
}
