// SPDX-License-Identifier: MIT
// The byte layout the scene-validator fuzz target reads, shared with its seed writer:
// eventCount, messageCount, sceneFlags and portalCount (a byte each), then the tile map,
// the 128 events and the 32 messages; bytes missing at the end read as zero.
#pragma once

#include <cstdint>
#include <cstring>

#include "world/world_state.h"

struct SceneInput {
    uint32_t eventCount = 0;
    uint32_t messageCount = 0;
    uint32_t sceneFlags = 0;
    uint32_t portalCount = 0;
    uint8_t tiles[kTileCount] = {};
    SceneEvent events[kMaxEvents] = {};
    SceneMessage messages[kMaxMessages] = {};
};

constexpr size_t kSceneInputBytes =
    4 + kTileCount + sizeof(SceneEvent) * kMaxEvents + sizeof(SceneMessage) * kMaxMessages;

inline void ReadSceneInput(const uint8_t* data, size_t size, SceneInput& in) {
    uint8_t bytes[kSceneInputBytes] = {};
    std::memcpy(bytes, data, size < kSceneInputBytes ? size : kSceneInputBytes);
    in.eventCount = bytes[0]; // up to 255: counts past the capacity are a rule too
    in.messageCount = bytes[1];
    in.sceneFlags = bytes[2];
    in.portalCount = bytes[3] % (kMaxPortals + 1);
    const uint8_t* p = bytes + 4;
    std::memcpy(in.tiles, p, kTileCount);
    p += kTileCount;
    std::memcpy(in.events, p, sizeof(in.events));
    p += sizeof(in.events);
    std::memcpy(in.messages, p, sizeof(in.messages));
}
