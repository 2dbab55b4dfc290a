// SPDX-License-Identifier: MIT
// What the map's portal drag and the arrival pop-up keep between frames, and the angle
// helpers they share with the map.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "edit_layout.h"
#include "imgui.h"
#include "model/level_checks.h"

// The mouse over the map in one frame: the tile under it, its world position and the
// left button's state.
struct MapPointer {
    bool pressed = false, held = false, released = false;
    int32_t column = 0, row = 0;
    float wx = 0, wy = 0;
};

// A portal taken on the map: it moves when the button is let go over another tile.
struct PortalDrag {
    int32_t portal = -1;
    int32_t column = 0, row = 0; // the tile under the mouse
};

// The arrival pop-up of one portal: its destination's map and the pose being picked.
struct ArrivalPick {
    int32_t portal = -1; // -1: closed
    bool opening = false;
    ArrivalMap map;
    int32_t column = 0, row = 0, angle = 0;
    bool turning = false;    // the button went down on the picked tile: a drag sets the angle
    std::string verdict;     // why the game would refuse the pose picked, empty when it takes it
    std::string refusedPick; // why the last click did not move the pick
};

// The direction of a map angle on the screen (y grows downwards, as rows do).
inline ImVec2 MapDirection(int32_t angle) {
    const float a = static_cast<float>(angle & 511) * kRadiansPerAngleUnit;
    return {std::cos(a), std::sin(a)};
}

// The map angle from a point towards another (dx, dy) away, 0..511.
inline int32_t MapAngleTowards(float dx, float dy) {
    const float a = std::atan2(dy, dx) / kRadiansPerAngleUnit;
    return static_cast<int32_t>(std::lround(a)) & 511;
}
