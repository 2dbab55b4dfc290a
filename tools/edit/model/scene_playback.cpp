// SPDX-License-Identifier: MIT
// Play scene through the engine: the level's records go straight into an engine of
// the editor's own (already checked, as the loader would have them), then StartScene
// and one StepScene per tick, as the game's frame loop runs them.
#include "scene_playback.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "scene/scene_player.h"

ScenePlayback::ScenePlayback() : engine_(std::make_unique<Engine>()) {}
ScenePlayback::~ScenePlayback() = default;

bool ScenePlayback::Start(const LevelDocument& doc) {
    Engine& e = *engine_;
    StopScene(e);
    Level& level = e.world.level;
    std::memcpy(level.tiles, doc.tiles, sizeof level.tiles);
    level.ceilingColour = doc.ceilingColour & 0xFFFFFF;
    level.floorColour = doc.floorColour & 0xFFFFFF;
    level.spriteCount = static_cast<uint32_t>(std::min<size_t>(doc.sprites.size(), kMaxSprites));
    std::copy_n(doc.sprites.begin(), level.spriteCount, level.sprites);
    level.portalCount = static_cast<uint32_t>(std::min<size_t>(doc.portals.size(), kMaxPortals));
    std::copy_n(doc.portals.begin(), level.portalCount, level.portals);
    const bool scene = doc.version >= kLevelSceneVersion;
    level.eventCount =
        scene ? static_cast<uint32_t>(std::min<size_t>(doc.events.size(), kMaxEvents)) : 0;
    std::copy_n(doc.events.begin(), level.eventCount, level.events);
    level.messageCount =
        scene ? static_cast<uint32_t>(std::min<size_t>(doc.messages.size(), kMaxMessages)) : 0;
    std::copy_n(doc.messages.begin(), level.messageCount, level.messages);
    level.sceneFlags = scene ? doc.sceneFlags : 0;
    e.world.camera.x = doc.startX * kTileUnits + kTileUnits / 2;
    e.world.camera.y = doc.startY * kTileUnits + kTileUnits / 2;
    e.world.camera.angle = doc.startAngle;
    e.world.lastTileIndex = doc.startY * kMapSize + doc.startX;
    portal_ = -1;
    return StartScene(e) != 0;
}

bool ScenePlayback::StartAt(const LevelDocument& doc, uint32_t tick) {
    if (!Start(doc)) return false;
    while (Step()) {
        if (engine_->scene.currentTick > tick) return true;
    }
    return false;
}

bool ScenePlayback::Step() {
    if (!running()) return false;
    // A scene that ends through a portal asks for the level change; the editor stays
    // on its level and only reports it.
    const SceneRequest request = StepScene(*engine_);
    if (request.enterPortal) portal_ = static_cast<int32_t>(request.portal);
    return running();
}

void ScenePlayback::Stop() {
    StopScene(*engine_);
}

bool ScenePlayback::running() const {
    return engine_->scene.active != 0;
}

SceneView ScenePlayback::view() const {
    const Engine& e = *engine_;
    SceneView v;
    v.x = e.world.camera.x;
    v.y = e.world.camera.y;
    v.angle = e.world.camera.angle;
    v.fade = e.scene.sceneFade;
    v.tick = e.scene.currentTick;
    const auto slot = static_cast<uint32_t>(e.scene.captionIndex);
    if (slot < e.world.level.messageCount) {
        const SceneMessage& m = e.world.level.messages[slot];
        v.caption.assign(m.text, strnlen(m.text, sizeof m.text));
    }
    v.portal = portal_;
    v.eventsRun = e.scene.nextEvent;
    v.sound.assign(e.scene.soundPath, strnlen(e.scene.soundPath, sizeof e.scene.soundPath));
    return v;
}
