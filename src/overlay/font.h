// The built-in 8x8 font: 256 glyphs of 8 rows, bit 7 the leftmost column.
#pragma once

#include <cstdint>

extern const uint8_t BitmapFont[2048];
