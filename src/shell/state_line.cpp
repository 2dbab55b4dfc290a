// SPDX-License-Identifier: MIT
// The state line: taken when a frame is presented, written once its fps is known.
#include "shell/state_line.h"

#include <cstdio>

#include "engine/engine.h"

// Copies the parts of the engine's state that a state line shows, then turns such a copy into one
// line of name=value text. The copy lets the engine run on before the line is written, which is
// why fps is not stored in it but handed over at formatting. A sound text too long for its array
// is cut and still terminated.
StateLine TakeStateLine(const Engine& e, uint32_t frame, const char* sound) {
    StateLine t;
    t.frame = frame;
    t.x = e.world.camera.x;
    t.y = e.world.camera.y;
    t.angle = e.world.camera.angle;
    t.transition = static_cast<uint32_t>(e.world.transitionState);
    t.transitionLevel = e.world.transitionLevel;
    t.scene = e.scene.active;
    t.tick = e.scene.currentTick;
    t.fade = e.scene.sceneFade;
    t.caption = e.scene.captionIndex;
    t.loadError = e.world.loadErrorFrames;
    t.minimap = e.input.minimapVisible;
    t.ceiling = e.world.level.ceilingColour;
    std::snprintf(t.sound, sizeof t.sound, "%s", sound);
    return t;
}

void FormatStateLine(const StateLine& t, uint32_t fps, char* out, size_t outSize) {
    // A line longer than outSize - 1 characters is cut without notice, since the result is not
    // looked at.
    std::snprintf(out, outSize,
                  "frame=%u x=%d y=%d angle=%d transition=%u tlevel=%d scene=%u tick=%u fade=%u "
                  "caption=%d loaderror=%d minimap=%u fps=%u ceiling=%06x sound=%s",
                  t.frame, t.x, t.y, t.angle, t.transition, t.transitionLevel, t.scene, t.tick,
                  t.fade, t.caption, t.loadError, t.minimap, fps, t.ceiling, t.sound);
}
