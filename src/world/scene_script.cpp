// SPDX-License-Identifier: MIT
// The rules a scene script must satisfy before its level is installed. CheckScene
// names the first rule broken; ValidateScene is the yes/no answer the loader's
// contract asks for.
#include "world/scene_script.h"

#include <cstring>

namespace {

constexpr uint8_t kLineFeed = 10;

// Every scene failure carries the one level code Scene with the exact rule beside it. `index` is
// the number of the event or message at fault, or -1 when the rule concerns the script as a whole.
LevelCheck Fail(SceneError error, int32_t index = -1, uint64_t value = 0, uint64_t expected = 0) {
    LevelCheck c;
    c.error = LevelError::Scene;
    c.scene = error;
    c.index = index;
    c.value = value;
    c.expected = expected;
    return c;
}

// What the event checks read besides the event itself.
struct SceneTables {
    const SceneMessage* messages;
    uint32_t eventCount;
    uint32_t messageCount;
    const uint8_t* tiles;
    uint32_t portalCount;
};

bool Failed(const LevelCheck& c) {
    return c.error != LevelError::None;
}

// Every message ends within its bytes and holds printable bytes and line feeds only.
LevelCheck CheckMessages(const SceneMessage* messages, uint32_t messageCount) {
    for (uint32_t m = 0; m < messageCount; ++m) {
        const auto* text = reinterpret_cast<const uint8_t*>(messages[m].text);
        const int32_t n = static_cast<int32_t>(m);
        int32_t end = 0;
        while (end < kMessageBytes && text[end] != 0) ++end;
        if (end == kMessageBytes) return Fail(SceneError::MessageUnterminated, n);
        for (int32_t i = 0; i < end; ++i) {
            if (text[i] != kLineFeed && text[i] < kFirstMessageByte) {
                return Fail(SceneError::MessageByte, n, text[i], static_cast<uint64_t>(i));
            }
        }
    }
    return LevelCheck{};
}

// A move's target and ticks.
LevelCheck CheckMove(const SceneEvent& ev, int32_t n, const uint8_t* tiles, uint32_t& duration) {
    if (ev.p1 > kMaxPosition) return Fail(SceneError::MoveX, n, ev.p1);
    if (ev.p2 > kMaxPosition) return Fail(SceneError::MoveY, n, ev.p2);
    const uint32_t tile = (ev.p2 >> kWorldToTileShift) * kMapSize + (ev.p1 >> kWorldToTileShift);
    const uint8_t code = tiles[tile];
    if (code != TileEmpty && code != TileDoorOpen && code != TilePortal) {
        return Fail(SceneError::MoveTile, n, code, tile);
    }
    if (ev.p3 > kMaxSceneTicks) return Fail(SceneError::MoveTicks, n, ev.p3);
    duration = ev.p3;
    return LevelCheck{};
}

// A sound's message slot and file name (the stop sound has neither).
LevelCheck CheckSound(const SceneEvent& ev, int32_t n, const SceneTables& t) {
    if (ev.p1 == kStopSoundSlot) return LevelCheck{};
    if (ev.p1 >= t.messageCount) return Fail(SceneError::SoundSlot, n, ev.p1, t.messageCount);
    // The message rule guarantees a zero within the 96 bytes.
    if (!IsValidSoundName(t.messages[ev.p1].text)) return Fail(SceneError::SoundName, n, ev.p1);
    return LevelCheck{};
}

// The parameters of event i by its opcode; duration becomes how many ticks it lasts.
LevelCheck CheckParameters(const SceneEvent& ev, uint32_t i, const SceneTables& t,
                           uint32_t& duration) {
    const int32_t n = static_cast<int32_t>(i);
    duration = 0;
    switch (ev.opcode) {
    case OpEnd:
        if (i + 1 != t.eventCount) return Fail(SceneError::EndNotLast, n);
        return LevelCheck{};
    case OpWait:
        if (ev.p1 > kMaxSceneTicks) return Fail(SceneError::WaitTicks, n, ev.p1);
        duration = ev.p1;
        return LevelCheck{};
    case OpMove: return CheckMove(ev, n, t.tiles, duration);
    case OpTurn:
        if (ev.p1 > kMaxAngle) return Fail(SceneError::TurnAngle, n, ev.p1);
        if (ev.p2 > kMaxSceneTicks) return Fail(SceneError::TurnTicks, n, ev.p2);
        duration = ev.p2;
        return LevelCheck{};
    case OpCaption:
        if (ev.p1 >= t.messageCount) return Fail(SceneError::CaptionSlot, n, ev.p1, t.messageCount);
        if (ev.p2 > kMaxSceneTicks) return Fail(SceneError::CaptionTicks, n, ev.p2);
        duration = ev.p2;
        return LevelCheck{};
    case OpSound: return CheckSound(ev, n, t);
    case OpFade:
        if (ev.p1 > static_cast<uint32_t>(kFadeBlack)) return Fail(SceneError::FadeLevel, n, ev.p1);
        if (ev.p2 > kMaxSceneTicks) return Fail(SceneError::FadeTicks, n, ev.p2);
        duration = ev.p2;
        return LevelCheck{};
    case OpPortal:
        if (ev.p1 >= t.portalCount) return Fail(SceneError::PortalIndex, n, ev.p1, t.portalCount);
        return LevelCheck{};
    default: return LevelCheck{};
    }
}

// Event i: in tick order after the one before (previousTick), a known opcode, a flag only
// where it takes one, its parameters, and an end within the scene's last tick.
LevelCheck CheckEvent(const SceneEvent* events, uint32_t i, const SceneTables& t,
                      uint32_t& previousTick) {
    const SceneEvent& ev = events[i];
    const int32_t n = static_cast<int32_t>(i);
    if (ev.tick < previousTick) return Fail(SceneError::TickOrder, n, ev.tick, previousTick);
    previousTick = ev.tick;
    if (ev.opcode > OpPortal) return Fail(SceneError::BadOpcode, n, ev.opcode);
    const uint32_t flagLimit = ev.opcode == OpSound ? 1u : 0u;
    if (ev.flag > flagLimit) return Fail(SceneError::BadFlag, n, ev.flag, flagLimit);
    uint32_t duration = 0;
    const LevelCheck c = CheckParameters(ev, i, t, duration);
    if (Failed(c)) return c;
    if (uint32_t{ev.tick} + duration > kLastSceneTick) {
        return Fail(SceneError::TickOverflow, n, uint32_t{ev.tick} + duration);
    }
    return LevelCheck{};
}

} // namespace

LevelCheck CheckScene(const SceneEvent* events, const SceneMessage* messages, uint32_t eventCount,
                      uint32_t messageCount, uint32_t sceneFlags, const uint8_t* tiles,
                      uint32_t portalCount) {
    if (eventCount > kMaxEvents) return Fail(SceneError::TooManyEvents, -1, eventCount);
    if (messageCount > kMaxMessages) return Fail(SceneError::TooManyMessages, -1, messageCount);
    if ((sceneFlags & ~kSceneAutoplay) != 0) return Fail(SceneError::BadFlags, -1, sceneFlags);
    LevelCheck c = CheckMessages(messages, messageCount);
    if (Failed(c)) return c;
    const SceneTables tables{messages, eventCount, messageCount, tiles, portalCount};
    uint32_t previousTick = 0;
    for (uint32_t i = 0; i < eventCount; ++i) {
        c = CheckEvent(events, i, tables, previousTick);
        if (Failed(c)) return c;
    }
    if (eventCount != 0 && events[eventCount - 1].opcode != OpEnd) {
        return Fail(SceneError::LastNotEnd, static_cast<int32_t>(eventCount - 1),
                    events[eventCount - 1].opcode);
    }
    return LevelCheck{};
}

uint32_t ValidateScene(const SceneEvent* events, const SceneMessage* messages, uint32_t eventCount,
                       uint32_t messageCount, uint32_t sceneFlags, const uint8_t* tiles,
                       uint32_t portalCount) {
    return CheckScene(events, messages, eventCount, messageCount, sceneFlags, tiles, portalCount)
                       .error == LevelError::None
               ? 1u
               : 0u;
}

uint32_t IsValidSoundName(const char* text) {
    return IsValidAssetName(text, kSoundNameBytes, ".wav");
}
