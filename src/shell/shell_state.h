// SPDX-License-Identifier: MIT
// The shell's records: the frame-loop state and the command argument, and the
// keyboard flags that PollKeyboard rebuilds every frame.
#pragma once

#include <cstdint>

constexpr int32_t kCommandArgumentBytes = 260; // 258 characters, a terminator, one spare
constexpr int32_t kMaxArgumentLength = 258;

struct ShellState {
    void* window = nullptr; // the platform's window, once opened
    bool running = true;
    int32_t frameIntervalMs = 16;
    uint32_t lastFrameTick = 0;
    uint32_t framesCounted = 0;
    uint32_t fpsWindowStart = 0;
    uint32_t fps = 60;
};

struct InputState {
    bool forward = false;
    bool back = false;
    bool strafeLeft = false;
    bool strafeRight = false;
    bool turnLeft = false;
    bool turnRight = false;
    bool usePressed = false;
    bool run = false;
    bool minimapVisible = true;
    bool screenshotRequested = false;
    bool useLatch = false;
    bool minimapLatch = false;
    bool screenshotLatch = false;
    bool sceneRequested = false;
    bool skipRequested = false;
    bool sceneLatch = false;
    bool skipLatch = false;
};
static_assert(sizeof(InputState) == 17);

// The six walking and turning flags, which live for one frame only.
inline void ClearMovementKeys(InputState& in) {
    in.forward = false;
    in.back = false;
    in.strafeLeft = false;
    in.strafeRight = false;
    in.turnLeft = false;
    in.turnRight = false;
}
