// SPDX-License-Identifier: MIT
// The background stage: ceiling and floor around the frame's wall slices.
#include "render/background.h"

#include <cstddef>
#include <cwchar>

#include "render/projection.h"
#include "render/wide_stores.h"

namespace {

constexpr int32_t kPitch = kScreenWidth;

// Fills n pixels from p. Where wchar_t is a 32-bit unit, the C library's wmemset
// does it: it picks the widest stores the processor has when the program starts,
// which the compiler may not use in a build for every processor of the family, and
// the stores, not their count of pixels, are what a fill costs. Elsewhere 64 pixels
// at a time, so the compiler writes them as wide stores with little bookkeeping.
inline void FillPixels(uint32_t* p, int32_t n, uint32_t value) {
    if (n <= 0) return;
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value),
                     static_cast<size_t>(n));
        return;
    }
    constexpr int32_t kBlock = 64;
    int32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (int32_t k = 0; k < kBlock; ++k) p[i + k] = value;
    }
    for (; i < n; ++i) p[i] = value;
}

// Ceiling and floor of the band, strip by strip: in each strip of kFillStripColumns
// columns the rows above its lowest top are filled with ceiling and those below its
// highest bottom with floor, in row order with wide stores; the slices then paint
// over what of that is wall. A strip's slices differ little in height, so little is
// filled only to be painted over, where one fill across the whole width would cover
// almost all of the band whenever one distant slice is in view.
constexpr int32_t kFillStripColumns = 16;
static_assert(kScreenWidth % kFillStripColumns == 0);

TARUK_WIDE_STORES void FillBandStrips(uint32_t* picture, const ColumnSlice* slices, int32_t bandTop,
                                      int32_t bandBottom, uint32_t ceiling, uint32_t floor) {
    for (int32_t x0 = 0; x0 < kScreenWidth; x0 += kFillStripColumns) {
        int32_t ceilingEnd = bandTop;        // rows bandTop..ceilingEnd - 1 are ceiling
        int32_t floorStart = bandBottom + 1; // rows floorStart..bandBottom are floor
        for (int32_t x = x0; x < x0 + kFillStripColumns; ++x) {
            ceilingEnd = slices[x].top > ceilingEnd ? slices[x].top : ceilingEnd;
            floorStart = slices[x].bottom + 1 < floorStart ? slices[x].bottom + 1 : floorStart;
        }
        uint32_t* row = picture + bandTop * kPitch + x0;
        for (int32_t y = bandTop; y < ceilingEnd; ++y, row += kPitch) {
            for (int32_t k = 0; k < kFillStripColumns; ++k) row[k] = ceiling;
        }
        row = picture + floorStart * kPitch + x0;
        for (int32_t y = floorStart; y <= bandBottom; ++y, row += kPitch) {
            for (int32_t k = 0; k < kFillStripColumns; ++k) row[k] = floor;
        }
    }
}

} // namespace

void DrawBackground(const ColumnSlice* slices, uint32_t ceiling, uint32_t floor,
                    Framebuffer& frame) {
    int32_t bandTop = kHorizonRow;
    int32_t bandBottom = kHorizonRow;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        bandTop = slices[x].top < bandTop ? slices[x].top : bandTop;
        bandBottom = slices[x].bottom > bandBottom ? slices[x].bottom : bandBottom;
    }
    uint32_t* pixels = frame.pixels;
    FillPixels(pixels, bandTop * kScreenWidth, ceiling);
    FillPixels(pixels + (bandBottom + 1) * kScreenWidth, (kLastRow - bandBottom) * kScreenWidth,
               floor);
    FillBandStrips(pixels, slices, bandTop, bandBottom, ceiling, floor);
}
