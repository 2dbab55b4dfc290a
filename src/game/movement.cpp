// SPDX-License-Identifier: MIT
// The per-frame game update: the level-change gate, the scene hooks, turning, the
// use action, walking, running and strafing with an axis-by-axis tile collision,
// and the portal-step check.
#include "game/movement.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "game/level_change.h"
#include "render/angle_tables.h"
#include "scene/scene_player.h"

namespace {

constexpr int32_t kQuarterTurn = kAngles / 4;

// One displacement term: a table entry times the speed, divided by 65536 rounding
// towards minus infinity. Each term is rounded on its own before it is summed.
int32_t Term(int32_t tableEntry, int32_t speed) {
    return fx::Sar(fx::Mul(tableEntry, speed), 16);
}

// The camera may enter empty tiles, open doors and portals; everything else blocks,
// including every cell outside the map.
bool Passable(uint32_t code) {
    return code == TilePortal || !IsSolid(code);
}

// A step of length speed along angle a added to (dx, dy).
void AddStep(const AngleTables& tables, int32_t a, int32_t speed, int32_t& dx, int32_t& dy) {
    dx = fx::Add(dx, Term(tables.cosineTable[a], speed));
    dy = fx::Add(dy, Term(tables.sineTable[a], speed));
}

// The motion the movement keys ask for this frame.
void WantedMotion(const InputState& in, const AngleTables& tables, int32_t angle, int32_t speed,
                  int32_t& dx, int32_t& dy) {
    const int32_t a = fx::WrapAngle(angle);
    dx = 0;
    dy = 0;
    if (in.forward) AddStep(tables, a, speed, dx, dy);
    if (in.back) {
        dx = fx::Sub(dx, Term(tables.cosineTable[a], speed));
        dy = fx::Sub(dy, Term(tables.sineTable[a], speed));
    }
    if (in.strafeLeft) AddStep(tables, fx::WrapAngle(fx::Sub(a, kQuarterTurn)), speed, dx, dy);
    if (in.strafeRight) AddStep(tables, fx::WrapAngle(fx::Add(a, kQuarterTurn)), speed, dx, dy);
}

// Each axis is tried on its own, so a blocked axis leaves the other free and the camera
// slides along walls. The probe reaches collisionMargin past the new position in the
// direction of motion.
void MoveCamera(const WorldState& world, int32_t dx, int32_t dy, Camera& camera) {
    const Level& level = world.level;
    const int32_t margin = world.collisionMargin;
    const int32_t newX = fx::Add(camera.x, dx);
    const int32_t probeX = dx < 0 ? fx::Sub(newX, margin) : fx::Add(newX, margin);
    if (Passable(TileAt(level, fx::Sar(probeX, kWorldToTileShift),
                        fx::Sar(camera.y, kWorldToTileShift)))) {
        camera.x = newX;
    }
    const int32_t newY = fx::Add(camera.y, dy);
    const int32_t probeY = dy < 0 ? fx::Sub(newY, margin) : fx::Add(newY, margin);
    if (Passable(TileAt(level, fx::Sar(camera.x, kWorldToTileShift),
                        fx::Sar(probeY, kWorldToTileShift)))) {
        camera.y = newY;
    }
}

// While a scene runs it alone drives the camera; no portal check either. Returns
// whether a scene ran this frame.
bool RunScene(Engine& e) {
    const InputState& in = e.input;
    if (e.scene.autoplayPending) StartScene(e);
    if (in.sceneRequested && !e.scene.active) StartScene(e);
    if (!e.scene.active) return false;
    if (in.skipRequested) {
        StopScene(e);
    } else {
        const SceneRequest request = StepScene(e);
        if (request.enterPortal) EnterScenePortal(e, request.portal, request.fadeReached);
    }
    return true;
}

} // namespace

void UpdateGame(Engine& e) {
    WorldState& world = e.world;
    const InputState& in = e.input;
    if (world.transitionState != TransitionState::Idle) return;
    if (RunScene(e)) return;

    Camera& camera = world.camera;
    if (in.turnLeft) camera.angle = fx::WrapAngle(fx::Sub(camera.angle, world.turnStep));
    if (in.turnRight) camera.angle = fx::WrapAngle(fx::Add(camera.angle, world.turnStep));

    if (in.usePressed) {
        UseFacingTile(e);
        // A faded level change has begun: the camera waits for it.
        if (world.transitionState != TransitionState::Idle) return;
    }

    int32_t dx = 0;
    int32_t dy = 0;
    WantedMotion(in, e.tables, camera.angle, in.run ? world.runStep : world.walkStep, dx, dy);
    if (dx != 0 || dy != 0) MoveCamera(world, dx, dy, camera);

    if (world.transitionState == TransitionState::Idle) CheckPortalStep(e);
}
