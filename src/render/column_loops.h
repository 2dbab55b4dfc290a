// SPDX-License-Identifier: MIT
// The inner loops of the walls stage: each draws the rows of one slice, or of two or
// more neighbouring slices, down the frame. Every loop writes exactly the pixels of
// the rows it is given (n rows from o, one frame row apart) and reads the texels the
// slice's position and step, or its height's row table, name: the picture is the one
// stepping a 16.16 position from the slice's first row would draw. A slice spans at
// most 128 texels, so a position never passes row 128, which each texture column's
// extra texel covers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/fixed.h"
#include "render/render_scratch.h"

// Gathered runs read their texels with vector gathers where the compiler can build an
// AVX2 version beside the portable code and the processor says at start whether it
// has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TARUK_NO_CLONES)
#include <immintrin.h>
#define TARUK_GATHERS 1
#else
#define TARUK_GATHERS 0
#endif

namespace column_loops {

constexpr int32_t kPitch = kScreenWidth; // pixels from one row of the frame to the next

// Eight rows per round: the loop's own bookkeeping is then a small part of each pixel.
template <typename Texel>
inline void DrawRows(uint32_t* o, int32_t n, const uint32_t* t, uint32_t pos, uint32_t step,
                     Texel texel) {
    for (; n >= 8; n -= 8, o += 8 * kPitch) {
        for (int32_t k = 0; k < 8; ++k) {
            o[k * kPitch] = texel(t[pos >> 16]);
            pos += step;
        }
    }
    for (; n > 0; --n, o += kPitch) {
        *o = texel(t[pos >> 16]);
        pos += step;
    }
}

// The same rows with their texels read from a height's row table.
template <typename Texel>
inline void DrawTabledRows(uint32_t* o, int32_t n, const uint32_t* t, const uint8_t* rows,
                           Texel texel) {
    // Sixteen rows per round, then eight if that many are left: the loop's own
    // bookkeeping is then a small part of each pixel.
    for (; n >= 16; n -= 16, o += 16 * kPitch, rows += 16) {
        for (int32_t k = 0; k < 16; ++k) o[k * kPitch] = texel(t[rows[k]]);
    }
    if (n >= 8) {
        for (int32_t k = 0; k < 8; ++k) o[k * kPitch] = texel(t[rows[k]]);
        n -= 8;
        o += 8 * kPitch;
        rows += 8;
    }
    // The last 0-7 rows with one jump: each row's texel comes from the table, so the
    // rows need not be drawn in order.
    switch (n) {
    case 7: o[6 * kPitch] = texel(t[rows[6]]); [[fallthrough]];
    case 6: o[5 * kPitch] = texel(t[rows[5]]); [[fallthrough]];
    case 5: o[4 * kPitch] = texel(t[rows[4]]); [[fallthrough]];
    case 4: o[3 * kPitch] = texel(t[rows[3]]); [[fallthrough]];
    case 3: o[2 * kPitch] = texel(t[rows[2]]); [[fallthrough]];
    case 2: o[1 * kPitch] = texel(t[rows[1]]); [[fallthrough]];
    case 1: o[0] = texel(t[rows[0]]); [[fallthrough]];
    default: break;
    }
}

// The rows of a magnified slice (step below half a texel, so every texel covers two
// rows or more), one texel run at a time. With q = 2^16 / step, q * step <= 2^16 <
// (q + 1) * step, so a texel whose first row is at position pos (pos - step lies in
// the texel before) covers rows pos + k * step for k < q, and one more exactly when
// pos + q * step is still below the texel's end: the runs are q or q + 1 rows and
// every row gets the texel stepping would give it. The first texel may be entered
// part way and the last may be cut off by the slice's end, so those go row by row.
//
// A run's q rows are written with Q fixed at compile time for the common counts (the
// stores unrolled, no jump per run); Q = 0 stands for any q, written in a loop.
struct RowCursor {
    uint32_t* o;
    int32_t n;
    uint32_t pos;
};

template <uint32_t Q, typename Texel>
inline void DrawTexelRuns(RowCursor& c, const uint32_t* t, uint32_t step, uint32_t q, Texel texel) {
    if (Q != 0) q = Q;
    const uint32_t runStep = q * step;
    const int32_t runRows = static_cast<int32_t>(q);
    uint32_t* o = c.o;
    int32_t n = c.n;
    uint32_t pos = c.pos;
    // Whether a run has its extra row changes from run to run without a pattern the
    // processor could guess, so it is not a branch: the q + 1 rows are written every
    // time (n > q leaves room for them), and when the run is only q rows long its last
    // write is the next run's first row, which the next run, or the row-by-row tail,
    // writes again with its own texel.
    while (n > runRows) {
        const uint32_t v = pos >> 16;
        const uint32_t value = texel(t[v]);
        if (Q != 0) {
            for (uint32_t k = 0; k <= Q; ++k) o[k * kPitch] = value;
        } else {
            for (uint32_t k = 0; k <= q; ++k) o[k * kPitch] = value;
        }
        pos += runStep;
        const uint32_t extra = pos < (v + 1) << 16 ? 1u : 0u;
        pos += step & (0u - extra);
        const int32_t rows = runRows + static_cast<int32_t>(extra);
        o += rows * kPitch;
        n -= rows;
    }
    c = RowCursor{o, n, pos};
}

template <typename Texel>
inline void DrawMagnifiedRows(uint32_t* o, int32_t n, const uint32_t* t, uint32_t pos,
                              uint32_t step, Texel texel) {
    const uint32_t firstTexel = pos >> 16;
    for (; n > 0 && (pos >> 16) == firstTexel; --n, o += kPitch, pos += step)
        *o = texel(t[pos >> 16]);
    RowCursor c{o, n, pos};
    const uint32_t q = 0x10000u / step;
    switch (q) {
    case 2: DrawTexelRuns<2>(c, t, step, q, texel); break;
    case 3: DrawTexelRuns<3>(c, t, step, q, texel); break;
    case 4: DrawTexelRuns<4>(c, t, step, q, texel); break;
    case 5: DrawTexelRuns<5>(c, t, step, q, texel); break;
    case 6: DrawTexelRuns<6>(c, t, step, q, texel); break;
    case 7: DrawTexelRuns<7>(c, t, step, q, texel); break;
    case 8: DrawTexelRuns<8>(c, t, step, q, texel); break;
    default: DrawTexelRuns<0>(c, t, step, q, texel); break;
    }
    for (; c.n > 0; --c.n, c.o += kPitch, c.pos += step) *c.o = texel(t[c.pos >> 16]);
}

// A slice's rows by whichever walk suits its height: the row table below the screen
// height, texel runs when magnified at least twofold, position steps otherwise.
constexpr uint32_t kRunStepLimit = 0x8000u; // half a texel per row
template <typename Texel>
inline void DrawSliceRows(uint32_t* o, const ColumnSlice& s, const uint32_t* t,
                          const SliceRowTable& table, Texel texel) {
    const int32_t n = s.bottom - s.top + 1;
    if (s.height < kTabledHeights) {
        DrawTabledRows(o, n, t, table.texel + table.first[s.height], texel);
    } else if (s.step <= kRunStepLimit) {
        DrawMagnifiedRows(o, n, t, s.pos, s.step, texel);
    } else {
        DrawRows(o, n, t, s.pos, s.step, texel);
    }
}

inline void DrawFilled(uint32_t* o, int32_t n, uint32_t value) {
    for (; n >= 4; n -= 4, o += 4 * kPitch) {
        o[0] = value;
        o[kPitch] = value;
        o[2 * kPitch] = value;
        o[3 * kPitch] = value;
    }
    for (; n > 0; --n, o += kPitch) *o = value;
}

// Two neighbouring columns drawn together: each screen row's two pixels are one
// 8-byte store. The column walks are bound by their stores (one per pixel costs more
// than the loads and arithmetic around it), so pairs halve their main cost. o need not
// be 8-byte aligned: a store that straddles a cache line costs more than one that does
// not, but still less than the two stores it replaces, and holding pairs to aligned
// columns leaves a run of alike slices that starts on an odd column mostly to single
// column walks. The left column's pixel is the lower word.
inline void StorePair(uint32_t* o, uint32_t left, uint32_t right) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t v = left | static_cast<uint64_t>(right) << 32;
        std::memcpy(o, &v, sizeof v);
    } else {
        o[0] = left;
        o[1] = right;
    }
}

template <typename Texel>
inline void DrawTabledPairRows(uint32_t* o, int32_t n, const uint32_t* t0, const uint32_t* t1,
                               const uint8_t* rows, Texel texel) {
    for (; n >= 8; n -= 8, o += 8 * kPitch, rows += 8) {
        for (int32_t k = 0; k < 8; ++k)
            StorePair(o + k * kPitch, texel(t0[rows[k]]), texel(t1[rows[k]]));
    }
    for (int32_t k = 0; k < n; ++k)
        StorePair(o + k * kPitch, texel(t0[rows[k]]), texel(t1[rows[k]]));
}

// The rows of `count` columns from o on: column k shows texel row pos[k] >> 16 of the
// texture column at columns + texels[k], and steps pos[k] by step[k] per row. The
// texel is ANDed with mask and shifted right by shift: all bits and 0 keep it, the
// halving's mask and 1 halve it. The arrays hold kTallPadding entries past count,
// with texels, pos and step 0, so that a vector of columns may reach past the run.
constexpr int32_t kTallLanes = 8;
constexpr int32_t kTallPadding = 2 * kTallLanes;

#if TARUK_GATHERS
// Eight columns' positions, texture columns and steps, and which of them are in the run.
struct TallLanes {
    __m256i pos;
    __m256i texels;
    __m256i step;
    __m256i in;
};

__attribute__((target("avx2"), always_inline)) inline TallLanes
LoadTallLanes(const int32_t* texels, const uint32_t* pos, const uint32_t* step, int32_t k,
              int32_t count) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return TallLanes{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + k)),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + k)),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step + k)),
                     _mm256_cmpgt_epi32(_mm256_set1_epi32(count - k), lane)};
}

// This row's shaded texels of eight columns; their positions step on.
__attribute__((target("avx2"), always_inline)) inline __m256i
NextTallTexels(const int* columns, TallLanes& l, __m256i mask, __m128i shift) {
    const __m256i at = _mm256_add_epi32(_mm256_srli_epi32(l.pos, 16), l.texels);
    l.pos = _mm256_add_epi32(l.pos, l.step);
    const __m256i v = _mm256_i32gather_epi32(columns, at, 4);
    return _mm256_srl_epi32(_mm256_and_si256(v, mask), shift);
}

// Sixteen columns at a time, a cache line of a row, down the run's rows: their texel
// reads are two gathers per row, their positions stay in registers, and the stores
// of a block's last, partial vectors are masked.
__attribute__((target("avx2"))) inline void
DrawTallRowsAvx2(uint32_t* o, const uint32_t* columns, const int32_t* texels, uint32_t* pos,
                 const uint32_t* step, int32_t count, int32_t rows, uint32_t mask, uint32_t shift) {
    const __m256i maskV = _mm256_set1_epi32(static_cast<int32_t>(mask));
    const __m128i shiftV = _mm_cvtsi32_si128(static_cast<int32_t>(shift));
    const int* base = reinterpret_cast<const int*>(columns);
    for (int32_t k = 0; k < count; k += 2 * kTallLanes) {
        TallLanes a = LoadTallLanes(texels, pos, step, k, count);
        TallLanes b = LoadTallLanes(texels, pos, step, k + kTallLanes, count);
        uint32_t* row = o + k;
        if (count - k >= 2 * kTallLanes) {
            for (int32_t y = 0; y < rows; ++y, row += kPitch) {
                const __m256i left = NextTallTexels(base, a, maskV, shiftV);
                const __m256i right = NextTallTexels(base, b, maskV, shiftV);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), left);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + kTallLanes), right);
            }
            continue;
        }
        for (int32_t y = 0; y < rows; ++y, row += kPitch) {
            const __m256i left = NextTallTexels(base, a, maskV, shiftV);
            const __m256i right = NextTallTexels(base, b, maskV, shiftV);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row), a.in, left);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row + kTallLanes), b.in, right);
        }
    }
}

inline bool HasAvx2() {
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    return kHas;
}
#endif

} // namespace column_loops
