// SPDX-License-Identifier: MIT
// The scene player's record: where the running script stands and what it shows.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// StepScene advances a move, turn or fade once per frame while its duration is nonzero; StopScene
// ends all three by zeroing the durations.
struct SceneState {
    bool active = false;
    bool autoplayPending = false;
    uint32_t currentTick = 0;
    uint32_t nextEvent = 0;
    // Counted down before dispatch, so a wait of 1 resumes events on the next tick.
    uint32_t waitRemaining = 0;
    int32_t captionIndex = -1;
    // Zero means no timed end; 5 ticks asked for at tick 10 store 15.
    uint32_t captionEndTick = 0;
    uint32_t sceneFade = 0;
    int32_t moveFromX = 0;
    int32_t moveFromY = 0;
    int32_t moveToX = 0;
    int32_t moveToY = 0;
    uint32_t moveDuration = 0;
    uint32_t moveElapsed = 0;
    int32_t turnFrom = 0;
    // Signed shorter way round, -256 to 255: from 500 to 10 it is 22.
    int32_t turnDelta = 0;
    uint32_t turnDuration = 0;
    uint32_t turnElapsed = 0;
    uint32_t fadeFrom = 0;
    uint32_t fadeTo = 0;
    uint32_t fadeDuration = 0;
    uint32_t fadeElapsed = 0;
    char soundPath[platform::kSoundPathBytes] = {};
};
