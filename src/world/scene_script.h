// SPDX-License-Identifier: MIT
// A level's scene script as the level file stores it: the opcodes of its events and
// the rules a script must satisfy before its level is installed, so the scene player
// can run any accepted script without checks of its own.
#pragma once

#include <cstdint>

#include "world/level_file.h"
#include "world/world_state.h"

enum SceneOpcode : uint8_t {
    OpEnd = 0,
    OpWait = 1,
    OpMove = 2,
    OpTurn = 3,
    OpCaption = 4,
    OpHideCaption = 5,
    OpSound = 6,
    OpFade = 7,
    OpPortal = 8,
};

constexpr uint32_t kMaxSceneTicks = 3600;        // longest wait, move, turn, caption or fade
constexpr uint32_t kLastSceneTick = 65535;       // an event and its duration end by this tick
constexpr uint32_t kStopSoundSlot = 0xFFFFFFFFu; // OpSound p1 that stops whatever plays
constexpr uint8_t kFirstMessageByte = 32; // message bytes below it, but the line feed, are refused

// The scene rules with the first one broken; ValidateScene is its yes/no form.
LevelCheck CheckScene(const SceneEvent* events, const SceneMessage* messages, uint32_t eventCount,
                      uint32_t messageCount, uint32_t sceneFlags, const uint8_t* tiles,
                      uint32_t portalCount);
uint32_t ValidateScene(const SceneEvent* events, const SceneMessage* messages, uint32_t eventCount,
                       uint32_t messageCount, uint32_t sceneFlags, const uint8_t* tiles,
                       uint32_t portalCount);
uint32_t IsValidSoundName(const char* text); // examines at most 64 bytes
