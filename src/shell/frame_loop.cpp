// SPDX-License-Identifier: MIT
// The fixed-interval frame loop and the per-frame sequence RunFrame: input, game
// update, view, HUD, scene fade, screenshot, level transition, presentation.
#include "engine/engine.h"
#include "engine/fixed.h"
#include "game/level_change.h"
#include "game/movement.h"
#include "overlay/fade.h"
#include "overlay/hud.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/screenshot.h"
#include "scene/scene_overlay.h"
#include "shell/shell.h"

namespace {

constexpr int32_t kFpsWindowMs = 1000;
constexpr uint32_t kIdleSleepMs = 1;

// Milliseconds from `since` to `now` on the wrapping 32-bit tick, read as signed so
// that a tick which has just wrapped past zero still counts as later.
int32_t TicksSince(uint32_t now, uint32_t since) {
    return static_cast<int32_t>(now - since);
}

} // namespace

void RunFrameLoop(Engine& e) {
    ShellState& s = e.shell;
    for (;;) {
        if (!s.running) return;
        if (platform::PumpMessages()) {
            // The window asked to end the run (Esc key-down or closed): no further frame.
            s.running = false;
            return;
        }
        const uint32_t now = platform::TickCount();
        if (TicksSince(now, s.lastFrameTick) < s.frameIntervalMs) {
            platform::SleepMs(kIdleSleepMs);
            continue;
        }
        // Frames are timed from start to start; a late frame is not caught up.
        s.lastFrameTick = now;
        RunFrame(e);
    }
}

void DrawFrameOverlay(Engine& e) {
    if (e.scene.active) {
        DrawSceneOverlay(e);
    } else {
        DrawHud(e, FacingPrompt(e));
    }
}

void RunFrame(Engine& e) {
    if (e.world.loadErrorFrames != 0) e.world.loadErrorFrames = fx::Sub(e.world.loadErrorFrames, 1);

    PollKeyboard(e);
    UpdateGame(e);
    RenderView(e);
    DrawFrameOverlay(e);
    ApplySceneFade(e);

    // Saved before the transition darkening, so a screenshot never shows the fade.
    if (e.input.screenshotRequested) {
        e.input.screenshotRequested = false;
        SaveScreenshot(e.frame);
    }

    StepTransition(e);
    ApplyTransitionFade(e);
    platform::Present(e.frame);

    ShellState& s = e.shell;
    s.framesCounted += 1;
    if (TicksSince(platform::TickCount(), s.fpsWindowStart) >= kFpsWindowMs) {
        s.fps = s.framesCounted;
        s.framesCounted = 0;
        s.fpsWindowStart = platform::TickCount();
    }

    InputState& in = e.input;
    ClearMovementKeys(in);
    in.usePressed = false;
}
