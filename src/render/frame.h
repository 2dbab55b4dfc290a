// SPDX-License-Identifier: MIT
// The 320x240 framebuffer and the per-column products of the wall caster that the
// sprite and glass passes read: the wall depth and the nearest glass crossing.
#pragma once

#include <cstdint>

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;
constexpr int32_t kScreenPixels = kScreenWidth * kScreenHeight; // 76800
constexpr int32_t kHorizonRow = 120;
constexpr int32_t kCentreColumn = 160;

// 0x00RRGGBB pixels, top row first, 320 per row.
struct Framebuffer {
    uint32_t pixels[kScreenPixels] = {};
};

// Perpendicular distance of the wall drawn in each column, whole world units, >= 1.
struct ColumnDepth {
    int32_t depth[kScreenWidth] = {};
};

// The nearest glass face crossed in each column; distance 0 means no glass, and then
// the other fields are stale and unread.
struct GlassSpan {
    int32_t distance[kScreenWidth] = {};
    int32_t top[kScreenWidth] = {};
    int32_t bottom[kScreenWidth] = {};
    int32_t height[kScreenWidth] = {};
    int32_t texColumn[kScreenWidth] = {};
    int32_t side[kScreenWidth] = {};
};
