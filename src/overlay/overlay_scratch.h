// SPDX-License-Identifier: MIT
// The overlay's own memory in the Engine: the help bar at the bottom of the HUD, which
// is the same picture every frame, kept as first drawn so later frames copy it.
#pragma once

#include <cstdint>

#include "render/frame.h"

// The help bar: the bottom 25 rows, full width.
constexpr int32_t kHelpBarTop = 215;
constexpr int32_t kHelpBarHeight = kScreenHeight - kHelpBarTop;

struct OverlayScratch {
    bool helpBarDrawn = false;
    uint32_t helpBar[kHelpBarHeight * kScreenWidth] = {};
};
