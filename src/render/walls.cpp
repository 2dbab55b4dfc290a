// SPDX-License-Identifier: MIT
// The walls stage: every column's wall slice drawn over the background, by the walk
// that suits it: row groups and gathered runs row by row, pairs of alike short slices
// together, the rest column by column (render/column_loops.h).
#include "render/walls.h"

#include <cstddef>
#include <cstring>

#include "render/column_loops.h"
#include "render/projection.h"

namespace {

using namespace column_loops;

// The texel of every row of every unclipped slice height (see SliceRowTable): row r
// of height h reads r * step >> 16, which is what stepping the position from 0 by
// step r times gives, and never passes texel 128.
void BuildSliceRowTable(SliceRowTable& table) {
    int32_t at = 0;
    for (int32_t h = 1; h < kTabledHeights; ++h) {
        const uint32_t step = kTextureSpan / static_cast<uint32_t>(h);
        table.first[h] = at;
        for (int32_t r = 0; r < TabledRows(h); ++r) {
            table.texel[at++] = static_cast<uint8_t>(static_cast<uint32_t>(r) * step >> 16);
        }
    }
    table.built = true;
}

// A tall slice (clipped to the screen, magnified) walks its rows by top, bottom,
// position and step alone; adjacent columns that agree on these and on the shade show,
// on every screen row, texel row v of their own texture columns, with v the same for
// all of them. A wall seen face on gives hundreds of such columns. They are drawn row
// by row: a row whose v equals the row above's is that row again and is copied, so a
// texel row is read once however many screen rows it covers, and the rows are written
// in memory order with wide copies.
constexpr int32_t kRowGroupColumns = 8; // fewer columns gain nothing over column walks

inline bool SameRowWalk(const ColumnSlice& a, const ColumnSlice& b) {
    return b.height >= kTabledHeights && a.top == b.top && a.bottom == b.bottom && a.pos == b.pos &&
           a.step == b.step && a.shade == b.shade;
}

template <typename Texel>
void DrawRowGroupRows(uint32_t* picture, const ColumnSlice* slices, int32_t first, int32_t end,
                      const uint32_t* columns, Texel texel) {
    const ColumnSlice& s = slices[first];
    const size_t bytes = static_cast<size_t>(end - first) * sizeof(uint32_t);
    uint32_t* row = picture + s.top * kPitch;
    uint32_t pos = s.pos;
    uint32_t rowTexel = pos >> 16;
    for (int32_t x = first; x < end; ++x) row[x] = texel(columns[slices[x].texels + rowTexel]);
    for (int32_t y = s.top + 1; y <= s.bottom; ++y) {
        row += kPitch;
        pos += s.step;
        if (pos >> 16 == rowTexel) {
            std::memcpy(row + first, row - kPitch + first, bytes);
            continue;
        }
        rowTexel = pos >> 16;
        for (int32_t x = first; x < end; ++x) row[x] = texel(columns[slices[x].texels + rowTexel]);
    }
}

void DrawRowGroup(uint32_t* picture, const ColumnSlice* slices, int32_t first, int32_t end,
                  const uint32_t* columns) {
    if (slices[first].shade == SliceShade::Halve) {
        DrawRowGroupRows(picture, slices, first, end, columns,
                         [](uint32_t texel) { return fx::HalvePixel(texel); });
    } else {
        DrawRowGroupRows(picture, slices, first, end, columns,
                         [](uint32_t texel) { return texel; });
    }
}

// The row groups of a frame, left to right: columns first[i] to end[i] - 1.
struct RowGroups {
    int32_t count = 0;
    int32_t first[kScreenWidth / kRowGroupColumns];
    int32_t end[kScreenWidth / kRowGroupColumns];
};

// Two short slices of one height have the same rows (their top and bottom follow from
// the height) and read them from the same row table.
inline bool SameTabledWalk(const ColumnSlice& a, const ColumnSlice& b) {
    return a.height < kTabledHeights && a.height == b.height && a.shade == b.shade &&
           a.shade != SliceShade::Fill;
}

inline bool SameFill(const ColumnSlice& a, const ColumnSlice& b) {
    return a.shade == SliceShade::Fill && b.shade == SliceShade::Fill && a.top == b.top &&
           a.bottom == b.bottom;
}

inline void DrawPair(uint32_t* picture, const ColumnSlice* slices, int32_t x,
                     const uint32_t* columns, const SliceRowTable& table) {
    const ColumnSlice& a = slices[x];
    const ColumnSlice& b = slices[x + 1];
    uint32_t* o = picture + a.top * kPitch + x;
    const int32_t n = a.bottom - a.top + 1;
    if (a.shade == SliceShade::Fill) {
        for (int32_t k = 0; k < n; ++k) StorePair(o + k * kPitch, a.fill, b.fill);
        return;
    }
    const uint8_t* rows = table.texel + table.first[a.height];
    if (a.shade == SliceShade::Halve) {
        DrawTabledPairRows(o, n, columns + a.texels, columns + b.texels, rows,
                           [](uint32_t texel) { return fx::HalvePixel(texel); });
    } else {
        DrawTabledPairRows(o, n, columns + a.texels, columns + b.texels, rows,
                           [](uint32_t texel) { return texel; });
    }
}

// Runs of slices that cover the same rows, drawn row by row with vector gathers: the
// tall slices (every one covers all the rows of the screen), each with its own
// position and step, as a wall seen at a slant from close by shows them; and the
// short slices of one height and shade, whose rows are the row table's. A row's
// pixels are written in memory order, sixteen to a cache line, where a column walk
// writes one pixel per line and a tall column's lines are gone again by the next
// column; and a row's texel reads, one per column, are independent of each other and
// are read eight at a time. A short slice's row r shows texel r * step >> 16 with step
// 128 texels over its height: stepping a position from 0 gives its rows the texels
// the row table holds. Where the processor has no gathers the runs are column walks.
constexpr int32_t kGatheredRunColumns = 8; // fewer gain nothing over column walks

inline bool TallTexels(const ColumnSlice& s) {
    return s.height >= kTabledHeights && s.shade != SliceShade::Fill;
}

// The end of the run of slices from column x, before `limit`, that one gathered run
// draws: tall textured slices of one shade, or short ones of one row walk.
inline int32_t GatheredRunEnd(const ColumnSlice* slices, int32_t x, int32_t limit) {
    const ColumnSlice& s = slices[x];
    int32_t end = x + 1;
    if (TallTexels(s)) {
        while (end < limit && TallTexels(slices[end]) && slices[end].shade == s.shade) ++end;
    } else {
        while (end < limit && SameTabledWalk(s, slices[end])) ++end;
    }
    return end;
}

// Whether gathered runs are drawn: where the processor has gathers and the caller has
// not asked for column walks only.
inline bool GatheredRuns(bool columnWalksOnly) {
#if TARUK_GATHERS
    return !columnWalksOnly && HasAvx2();
#else
    (void)columnWalksOnly;
    return false;
#endif
}

void DrawGatheredRun(uint32_t* picture, const ColumnSlice* slices, int32_t first, int32_t end,
                     const uint32_t* columns) {
#if TARUK_GATHERS
    int32_t texels[kScreenWidth + kTallPadding] = {};
    uint32_t pos[kScreenWidth + kTallPadding] = {};
    uint32_t step[kScreenWidth + kTallPadding] = {};
    const ColumnSlice& s = slices[first];
    const bool tall = s.height >= kTabledHeights;
    const uint32_t shortStep = tall ? 0 : kTextureSpan / static_cast<uint32_t>(s.height);
    const int32_t count = end - first;
    for (int32_t k = 0; k < count; ++k) {
        texels[k] = slices[first + k].texels;
        pos[k] = tall ? slices[first + k].pos : 0;
        step[k] = tall ? slices[first + k].step : shortStep;
    }
    const bool halve = s.shade == SliceShade::Halve;
    DrawTallRowsAvx2(picture + s.top * kPitch + first, columns, texels, pos, step, count,
                     s.bottom - s.top + 1, halve ? 0xFEFEFEu : 0xFFFFFFFFu, halve ? 1u : 0u);
#else
    (void)picture, (void)slices, (void)first, (void)end, (void)columns;
#endif
}

// Every column's slice into the frame: the row groups row by row, gathered runs row by
// row, pairs of alike short slices together, the rest column by column.
void DrawSlices(uint32_t* picture, const ColumnSlice* slices, const RowGroups& groups,
                const uint32_t* columns, const SliceRowTable& table, bool gathered) {
    int32_t g = 0;
    int32_t nextGroup = groups.count > 0 ? groups.first[0] : kScreenWidth;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        if (x == nextGroup) {
            DrawRowGroup(picture, slices, x, groups.end[g], columns);
            x = groups.end[g] - 1;
            ++g;
            nextGroup = g < groups.count ? groups.first[g] : kScreenWidth;
            continue;
        }
        const ColumnSlice& s = slices[x];
        if (gathered && s.shade != SliceShade::Fill) {
            const int32_t end = GatheredRunEnd(slices, x, nextGroup);
            if (end - x >= kGatheredRunColumns) {
                DrawGatheredRun(picture, slices, x, end, columns);
                x = end - 1;
                continue;
            }
        }
        if (x + 1 < nextGroup && (SameTabledWalk(s, slices[x + 1]) || SameFill(s, slices[x + 1]))) {
            DrawPair(picture, slices, x, columns, table);
            ++x;
            continue;
        }
        uint32_t* o = picture + s.top * kPitch + x;
        const uint32_t* t = columns + s.texels;
        switch (s.shade) {
        case SliceShade::Keep:
            DrawSliceRows(o, s, t, table, [](uint32_t texel) { return texel; });
            break;
        case SliceShade::Halve:
            DrawSliceRows(o, s, t, table, [](uint32_t texel) { return fx::HalvePixel(texel); });
            break;
        case SliceShade::Fill: DrawFilled(o, s.bottom - s.top + 1, s.fill); break;
        }
    }
}

// Finds the row groups: runs of at least kRowGroupColumns tall slices of one row walk.
void FindRowGroups(const ColumnSlice* slices, RowGroups& groups) {
    for (int32_t x = 0; x < kScreenWidth;) {
        const ColumnSlice& s = slices[x];
        int32_t end = x + 1;
        if (s.height >= kTabledHeights && s.shade != SliceShade::Fill) {
            while (end < kScreenWidth && SameRowWalk(s, slices[end])) ++end;
        }
        if (end - x >= kRowGroupColumns) {
            groups.first[groups.count] = x;
            groups.end[groups.count] = end;
            ++groups.count;
        }
        x = end;
    }
}

} // namespace

void DrawWalls(const WallsInput& in, SliceRowTable& rowTable, Framebuffer& frame) {
    const ColumnSlice* slices = in.slices;
    int32_t tallSlices = 0;
    for (int32_t x = 0; x < kScreenWidth; ++x)
        tallSlices += slices[x].height >= kTabledHeights ? 1 : 0;
    RowGroups groups;
    if (tallSlices >= kRowGroupColumns) FindRowGroups(slices, groups);
    if (!rowTable.built) BuildSliceRowTable(rowTable);
    DrawSlices(frame.pixels, slices, groups, &in.textures.columns[0][0][0], rowTable,
               GatheredRuns(in.columnWalksOnly));
}
