// The shell's records: the frame-loop state and the command argument, and the
// keyboard flags that PollKeyboard rebuilds every frame.
#pragma once

#include <cstdint>

constexpr int32_t kCommandArgumentBytes = 260; // 258 characters, a terminator, one spare
constexpr int32_t kMaxArgumentLength = 258;

struct ShellState {
    void* window = nullptr;        // the platform's window, once opened
    void* deviceContext = nullptr; // kept for the record layout; the platform presents
    void* instance = nullptr;
    uint32_t running = 1;
    int32_t frameIntervalMs = 16;
    uint32_t lastFrameTick = 0;
    uint32_t framesCounted = 0;
    uint32_t fpsWindowStart = 0;
    uint32_t fps = 60;
};

struct InputState {
    uint8_t forward = 0;
    uint8_t back = 0;
    uint8_t strafeLeft = 0;
    uint8_t strafeRight = 0;
    uint8_t turnLeft = 0;
    uint8_t turnRight = 0;
    uint8_t usePressed = 0;
    uint8_t run = 0;
    uint8_t minimapVisible = 1;
    uint8_t screenshotRequested = 0;
    uint8_t useLatch = 0;
    uint8_t minimapLatch = 0;
    uint8_t screenshotLatch = 0;
    uint8_t sceneRequested = 0;
    uint8_t skipRequested = 0;
    uint8_t sceneLatch = 0;
    uint8_t skipLatch = 0;
};
static_assert(sizeof(InputState) == 17);

// The six walking and turning flags, which live for one frame only.
inline void ClearMovementKeys(InputState& in) {
    in.forward = 0;
    in.back = 0;
    in.strafeLeft = 0;
    in.strafeRight = 0;
    in.turnLeft = 0;
    in.turnRight = 0;
}
