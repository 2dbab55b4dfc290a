// SPDX-License-Identifier: MIT
// Doors, portals and the change of level: the use action on the tile in front, its
// HUD prompt, the portal-step check, and the level change, immediate or faded to
// black and back, with the countdown of the failed-change message.
#include "game/level_change.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "game/facing_tile.h"
#include "game/running_level.h"

namespace {

// Frames for which the HUD reports a level change that failed to load.
constexpr int32_t kLoadErrorFrames = 180;

void RequestPortal(Engine& e, const PortalRecord& p) {
    RequestLevelChange(e, p.destName, p.destX, p.destY, p.destAngle, p.fade);
}

} // namespace

void UseFacingTile(Engine& e) {
    Level& level = e.world.level;
    const FacingTile t = FindFacingTile(e.world.camera, e.tables);
    const uint32_t code = TileAt(level, t.column, t.row);
    if (code == TileDoorClosed) {
        SetTile(level, t.column, t.row, TileDoorOpen);
        return;
    }
    // An open door closes even when a portal record stands on it: the door wins.
    if (code == TileDoorOpen) {
        SetTile(level, t.column, t.row, TileDoorClosed);
        return;
    }
    const int32_t portal = FindPortalAt(level, t.column, t.row);
    if (portal >= 0) RequestPortal(e, level.portals[portal]);
}

FacingPromptKind FacingPrompt(const Engine& e) {
    const Level& level = e.world.level;
    const FacingTile t = FindFacingTile(e.world.camera, e.tables);
    const uint32_t code = TileAt(level, t.column, t.row);
    if (code == TileDoorClosed || code == TileDoorOpen) return FacingPromptKind::Door;
    if (code == TilePortal) return FacingPromptKind::Portal;
    return FindPortalAt(level, t.column, t.row) >= 0 ? FacingPromptKind::Portal
                                                     : FacingPromptKind::None;
}

void CheckPortalStep(Engine& e) {
    WorldState& w = e.world;
    if (w.transitionState != TransitionState::Idle || w.level.portalCount == 0) return;
    const int32_t column = fx::Sar(w.camera.x, kWorldToTileShift);
    const int32_t row = fx::Sar(w.camera.y, kWorldToTileShift);
    const int32_t index = fx::Add(fx::Mul(row, kMapSize), column);
    // A portal fires on entering its tile, not while the camera stays on it.
    if (index == w.lastTileIndex) return;
    w.lastTileIndex = index;
    const int32_t portal = FindPortalAt(w.level, column, row);
    if (portal >= 0) RequestPortal(e, w.level.portals[portal]);
}

void RequestLevelChange(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                        uint32_t destAngle, uint32_t fade) {
    WorldState& w = e.world;
    if (w.transitionState != TransitionState::Idle) return;
    // Up to and including the terminator, never more than the 32 bytes of a record's
    // name; a name that fills them all loses its last byte to the terminator.
    if (name == nullptr) name = "";
    bool terminated = false;
    for (int32_t i = 0; i < kLevelNameBytes && !terminated; ++i) {
        w.pendingName[i] = name[i];
        terminated = name[i] == 0;
    }
    if (!terminated) w.pendingName[kLevelNameBytes - 1] = 0;
    w.pendingX = destX;
    w.pendingY = destY;
    w.pendingAngle = destAngle;
    if (fade == 0) {
        PerformLevelChange(e);
        return;
    }
    w.transitionState = TransitionState::FadingOut;
    w.transitionLevel = 1;
}

void EnterScenePortal(Engine& e, uint32_t slot, uint32_t fadeReached) {
    // A copy: an immediate change installs the new level, portals included, before
    // RequestLevelChange returns.
    const PortalRecord portal = e.world.level.portals[slot];
    RequestPortal(e, portal);
    WorldState& w = e.world;
    if (w.transitionState == TransitionState::FadingOut &&
        static_cast<int64_t>(fadeReached) > static_cast<int64_t>(w.transitionLevel)) {
        w.transitionLevel = static_cast<int32_t>(fadeReached);
    }
}

uint32_t PerformLevelChange(Engine& e) {
    WorldState& w = e.world;
    const uint32_t loaded = LoadLevelReporting(e, "destination level", w.pendingName, w.pendingX,
                                               w.pendingY, w.pendingAngle, "");
    // A successful load has cleared the countdown itself.
    if (loaded == 0) w.loadErrorFrames = kLoadErrorFrames;
    return loaded;
}

void StepTransition(Engine& e) {
    WorldState& w = e.world;
    switch (w.transitionState) {
    case TransitionState::FadingOut:
        w.transitionLevel = fx::Add(w.transitionLevel, 1);
        if (w.transitionLevel >= kFadeBlack) {
            // The load runs in the step that reaches black, so that frame is black.
            w.transitionLevel = kFadeBlack;
            w.transitionState = TransitionState::Loading;
            PerformLevelChange(e);
            w.transitionState = TransitionState::FadingIn;
        }
        break;
    case TransitionState::Loading:
        PerformLevelChange(e);
        w.transitionState = TransitionState::FadingIn;
        break;
    case TransitionState::FadingIn:
        w.transitionLevel = fx::Sub(w.transitionLevel, 1);
        if (w.transitionLevel <= 0) {
            // The frame in which the fade ends is shown undarkened.
            w.transitionLevel = 0;
            w.transitionState = TransitionState::Idle;
        }
        break;
    default: break; // Idle: nothing under way
    }
}
