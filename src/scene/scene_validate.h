// The rules a level's scene script must satisfy before the level is installed.
#pragma once

#include <cstdint>

#include "world/world_state.h"

uint32_t ValidateScene(const SceneEvent* events, const SceneMessage* messages, uint32_t eventCount,
                       uint32_t messageCount, uint32_t sceneFlags, const uint8_t* tiles,
                       uint32_t portalCount);
uint32_t IsValidSoundName(const char* text); // examines at most 64 bytes
