// SPDX-License-Identifier: MIT
// The scene player: starting and ending a scene, and StepScene, one tick of the
// level's script per frame (camera moves and turns, captions, sounds, fades, waits,
// and the portal that may end a scene). Drawing the caption and the fade is left to
// scene_overlay.cpp; the sound itself to the platform.
#include "scene/scene_player.h"

#include <cstdint>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "platform/platform.h"
#include "render/angle_tables.h"
#include "world/scene_script.h"

namespace {

// Sounds live beside the levels; a message names the file inside this directory.
constexpr char kSoundDirectory[] = "assets\\sounds\\";
constexpr uint32_t kSoundDirectoryLength = sizeof(kSoundDirectory) - 1; // 14

// Turns take the shorter way round: half of the 512-unit circle.
constexpr int32_t kHalfTurn = kAngles / 2;

// from + (to - from) * elapsed / duration: the difference wraps in 32 bits, the
// product is exact in 64 bits and the division truncates towards zero, so a move
// lands exactly on its target in its last step whichever way it goes.
int32_t Interpolate(int32_t from, int32_t delta, uint32_t elapsed, uint32_t duration) {
    const int64_t product = static_cast<int64_t>(delta) * static_cast<int32_t>(elapsed);
    const int64_t step = product / static_cast<int32_t>(duration);
    return fx::Add(from, static_cast<int32_t>(static_cast<uint32_t>(step)));
}

// "assets\sounds\" and the message text, cut to the buffer if a text were ever
// longer than a valid sound name.
void BuildSoundPath(SceneState& s, const SceneMessage& message) {
    uint32_t n = 0;
    for (; n < kSoundDirectoryLength; ++n) s.soundPath[n] = kSoundDirectory[n];
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMessageBytes) && message.text[i] != '\0' &&
                         n + 1 < static_cast<uint32_t>(platform::kSoundPathBytes);
         ++i) {
        s.soundPath[n++] = message.text[i];
    }
    s.soundPath[n] = '\0';
}

// Ends the scene and asks for the change through portal record `slot`, with the
// darkness the scene had reached so the picture never brightens between the fades.
SceneRequest RunPortal(Engine& e, uint32_t slot) {
    SceneRequest request;
    request.fadeReached = e.scene.sceneFade;
    StopScene(e);
    if (slot < static_cast<uint32_t>(kMaxPortals)) {
        request.enterPortal = true;
        request.portal = slot;
    }
    return request;
}

enum class Dispatch { Continue, EndTick, EndScene };

// Runs one event; tells the dispatch loop whether to go on, end this tick's
// dispatch (a wait) or leave StepScene at once (the scene has ended, with `request`
// set when it ended through a portal).
Dispatch RunEvent(Engine& e, const SceneEvent& ev, SceneRequest& request) {
    SceneState& s = e.scene;
    Camera& camera = e.world.camera;
    switch (ev.opcode) {
    case OpWait:
        s.waitRemaining = ev.p1;
        return ev.p1 != 0 ? Dispatch::EndTick : Dispatch::Continue;
    case OpMove:
        s.moveFromX = camera.x;
        s.moveFromY = camera.y;
        s.moveToX = static_cast<int32_t>(ev.p1);
        s.moveToY = static_cast<int32_t>(ev.p2);
        s.moveDuration = ev.p3;
        s.moveElapsed = 0;
        if (ev.p3 == 0) {
            camera.x = s.moveToX;
            camera.y = s.moveToY;
        }
        return Dispatch::Continue;
    case OpTurn: {
        const int32_t target = static_cast<int32_t>(ev.p1);
        s.turnFrom = camera.angle;
        s.turnDelta = fx::WrapAngle(fx::Add(fx::Sub(target, camera.angle), kHalfTurn)) - kHalfTurn;
        s.turnElapsed = 0;
        s.turnDuration = ev.p2;
        if (ev.p2 == 0) camera.angle = fx::WrapAngle(target);
        return Dispatch::Continue;
    }
    case OpCaption:
        s.captionIndex = static_cast<int32_t>(ev.p1);
        s.captionEndTick = ev.p2 == 0 ? 0 : s.currentTick + ev.p2;
        return Dispatch::Continue;
    case OpHideCaption:
        s.captionIndex = -1;
        s.captionEndTick = 0;
        return Dispatch::Continue;
    case OpSound:
        if (ev.p1 == kStopSoundSlot) {
            platform::StopSound();
        } else if (ev.p1 < static_cast<uint32_t>(kMaxMessages)) {
            BuildSoundPath(s, e.world.level.messages[ev.p1]);
            // The loop request is bit 3 of the sound flags 0x20003 + 8 * flag.
            platform::PlaySoundFile(s.soundPath, (ev.flag & 1u) != 0);
        }
        return Dispatch::Continue;
    case OpFade:
        s.fadeFrom = s.sceneFade;
        s.fadeTo = ev.p1;
        s.fadeDuration = ev.p2;
        s.fadeElapsed = 0;
        if (ev.p2 == 0) s.sceneFade = ev.p1;
        return Dispatch::Continue;
    case OpPortal: request = RunPortal(e, ev.p1); return Dispatch::EndScene;
    default: // OpEnd, and any opcode the script format does not know
        StopScene(e);
        return Dispatch::EndScene;
    }
}

} // namespace

void StopScene(Engine& e) {
    SceneState& s = e.scene;
    s.active = false;
    s.autoplayPending = false;
    s.captionIndex = -1;
    s.captionEndTick = 0;
    s.sceneFade = 0;
    s.moveDuration = 0;
    s.turnDuration = 0;
    s.fadeDuration = 0;
    s.waitRemaining = 0;
    // The tile the scene leaves the camera on counts as seen, so a portal there
    // fires only after the camera has left it and come back.
    const Camera& c = e.world.camera;
    e.world.lastTileIndex = fx::Add(fx::Mul(fx::Sar(c.y, kWorldToTileShift), kMapSize),
                                    fx::Sar(c.x, kWorldToTileShift));
    platform::StopSound();
}

uint32_t StartScene(Engine& e) {
    e.scene.autoplayPending = false;
    if (e.world.level.eventCount == 0) return 0;
    StopScene(e);
    e.scene.currentTick = 0;
    e.scene.nextEvent = 0;
    e.scene.active = true;
    return 1;
}

SceneRequest StepScene(Engine& e) {
    SceneRequest request;
    SceneState& s = e.scene;
    if (!s.active) return request;
    Camera& camera = e.world.camera;

    if (s.moveDuration != 0) {
        s.moveElapsed += 1;
        camera.x = Interpolate(s.moveFromX, fx::Sub(s.moveToX, s.moveFromX), s.moveElapsed,
                               s.moveDuration);
        camera.y = Interpolate(s.moveFromY, fx::Sub(s.moveToY, s.moveFromY), s.moveElapsed,
                               s.moveDuration);
        if (s.moveElapsed >= s.moveDuration) s.moveDuration = 0;
    }
    if (s.turnDuration != 0) {
        s.turnElapsed += 1;
        camera.angle =
            fx::WrapAngle(Interpolate(s.turnFrom, s.turnDelta, s.turnElapsed, s.turnDuration));
        if (s.turnElapsed >= s.turnDuration) s.turnDuration = 0;
    }
    if (s.fadeDuration != 0) {
        s.fadeElapsed += 1;
        const int32_t from = static_cast<int32_t>(s.fadeFrom);
        const int32_t to = static_cast<int32_t>(s.fadeTo);
        s.sceneFade = static_cast<uint32_t>(
            Interpolate(from, fx::Sub(to, from), s.fadeElapsed, s.fadeDuration));
        if (s.fadeElapsed >= s.fadeDuration) s.fadeDuration = 0;
    }
    if (s.captionEndTick != 0 && s.currentTick >= s.captionEndTick) {
        s.captionIndex = -1;
        s.captionEndTick = 0;
    }

    // A wait holds later events back without shifting their ticks: when it runs out
    // the dispatch takes every event that has become due meanwhile.
    bool dispatch = true;
    if (s.waitRemaining != 0) {
        s.waitRemaining -= 1;
        dispatch = s.waitRemaining == 0;
    }
    if (dispatch) {
        const Level& level = e.world.level;
        const uint32_t count = level.eventCount < static_cast<uint32_t>(kMaxEvents)
                                   ? level.eventCount
                                   : static_cast<uint32_t>(kMaxEvents);
        while (s.nextEvent < count && level.events[s.nextEvent].tick <= s.currentTick) {
            const SceneEvent& ev = level.events[s.nextEvent];
            s.nextEvent += 1;
            const Dispatch next = RunEvent(e, ev, request);
            if (next == Dispatch::EndScene) return request;
            if (next == Dispatch::EndTick) break;
        }
    }
    s.currentTick += 1;
    return request;
}
