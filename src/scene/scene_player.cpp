// Starting and ending a scene. The per-tick player (StepScene) lives beside these.
#include "scene/scene_player.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "platform/platform.h"

void StopScene(Engine& e) {
    SceneState& s = e.scene;
    s.active = 0;
    s.autoplayPending = 0;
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
    e.world.lastTileIndex = fx::Add(fx::Mul(fx::Sar(c.y, 6), kMapSize), fx::Sar(c.x, 6));
    platform::StopSound();
}

uint32_t StartScene(Engine& e) {
    e.scene.autoplayPending = 0;
    if (e.world.level.eventCount == 0) return 0;
    StopScene(e);
    e.scene.currentTick = 0;
    e.scene.nextEvent = 0;
    e.scene.active = 1;
    return 1;
}
