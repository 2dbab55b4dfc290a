// SPDX-License-Identifier: MIT
// What the program's command line sets in its window, and the two rules every window
// backend follows with it: the window's scale on a given desktop, and mouse motion turned
// into the keys' turning steps. None of it changes a frame.
#pragma once

#include <cstdint>

namespace taruk_platform {

constexpr int32_t kDefaultScale = 4; // 1280x960, the size the program has always had

struct WindowSettings {
    bool fullscreen = false;
    int32_t scale = 0; // 1..8; 0: the default, or what fits the desktop
    bool integerScale = false;
    bool vsync = false;
    bool mouse = false;
    int32_t mouseSensitivity = 4;
    bool notify = false; // messages shown in the window too (a box, the title)
};

// The window's scale: the one asked for, else the default 4 or the largest whole
// multiple of 320x240 that fits, with the window's frame, into the usable desktop;
// never below 1.
constexpr int32_t ChooseWindowScale(int32_t requested, int32_t usableWidth, int32_t usableHeight,
                                    int32_t frameWidth, int32_t frameHeight) {
    if (requested > 0) return requested;
    int32_t scale = kDefaultScale;
    while (scale > 1 &&
           (320 * scale + frameWidth > usableWidth || 240 * scale + frameHeight > usableHeight)) {
        --scale;
    }
    return scale;
}

// Mouse motion to turning: accumulated motion, times the sensitivity, gives one
// turning step of the keys per kMouseStepUnits; at most kMouseBacklogSteps wait, so the
// view stops soon after the mouse does. Returns -1 (left), 0 or 1 (right) for a frame.
constexpr int32_t kMouseStepUnits = 32;
constexpr int32_t kMouseBacklogSteps = 4;
struct MouseTurn {
    int32_t units = 0;
};
constexpr int32_t TakeMouseTurn(MouseTurn& m, int32_t motionX, int32_t sensitivity) {
    constexpr int32_t kLimit = kMouseStepUnits * kMouseBacklogSteps;
    int64_t units = static_cast<int64_t>(m.units) + static_cast<int64_t>(motionX) * sensitivity;
    if (units > kLimit) units = kLimit;
    if (units < -kLimit) units = -kLimit;
    int32_t turn = 0;
    if (units >= kMouseStepUnits) {
        units -= kMouseStepUnits;
        turn = 1;
    } else if (units <= -kMouseStepUnits) {
        units += kMouseStepUnits;
        turn = -1;
    }
    m.units = static_cast<int32_t>(units);
    return turn;
}

} // namespace taruk_platform
