// SPDX-License-Identifier: MIT
// Darkening the finished frame by a fade level.
#include "overlay/fade.h"

#include "engine/engine.h"
#include "engine/fixed.h"

// Darkens the finished frame's pixels in place; the level change handles idle and full black
// itself before sharing the scaling.
void DarkenFrame(Framebuffer& frame, uint32_t level) {
    // Level 4 keeps 12 sixteenths: a channel of 200 becomes 150.
    const uint32_t keep = static_cast<uint32_t>(kFadeBlack) - level;
    for (uint32_t& p : frame.pixels) p = fx::ScalePixel16(p, keep);
}

void ApplyTransitionFade(Engine& e) {
    const WorldState& w = e.world;
    if (w.transitionState == TransitionState::Idle || w.transitionLevel <= 0) return;
    // Levels above 16 must stop here, or DarkenFrame's unsigned subtraction would wrap.
    if (w.transitionLevel >= kFadeBlack) {
        for (uint32_t& p : e.frame.pixels) p = 0;
        return;
    }
    DarkenFrame(e.frame, static_cast<uint32_t>(w.transitionLevel));
}
