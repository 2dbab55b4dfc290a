// SPDX-License-Identifier: MIT
// One line of the viewer's state after a frame, as taruk-replay's trace writes it and
// a recorded session ends with: camera, level change, scene, HUD and the last sound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct Engine;

struct StateLine {
    uint32_t frame = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t angle = 0;
    uint32_t transition = 0;
    int32_t transitionLevel = 0;
    uint32_t scene = 0;
    uint32_t tick = 0;
    uint32_t fade = 0;
    int32_t caption = 0;
    int32_t loadError = 0;
    uint32_t minimap = 0;
    uint32_t ceiling = 0;
    char sound[sizeof("loop:") + platform::kSoundPathBytes] = {};
};

// The state when frame `frame` is presented; `sound` is the last sound call ("-",
// "once:PATH" or "loop:PATH").
StateLine TakeStateLine(const Engine& e, uint32_t frame, const char* sound);
// "frame=F x=X ... sound=Z" without a line break; fps is settled after the frame.
void FormatStateLine(const StateLine& t, uint32_t fps, char* out, size_t outSize);
