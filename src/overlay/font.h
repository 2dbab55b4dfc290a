// SPDX-License-Identifier: MIT
// The built-in 8x8 font: 256 glyphs of 8 rows, bit 7 the leftmost column.
#pragma once

#include <cstdint>

constexpr int32_t kGlyphSize = 8; // cells are 8x8 pixels, text advances 8 columns

extern const uint8_t kBitmapFont[256 * kGlyphSize];
