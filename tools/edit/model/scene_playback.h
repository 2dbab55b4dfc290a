// SPDX-License-Identifier: MIT
// "Play scene": the level's scene run tick by tick by the engine's own scene player,
// and what each tick shows (camera, caption, fade). The one place that drives the
// scene code, so a change of its interface is a change here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/level_document.h"

struct Engine;

struct SceneView {
    int32_t x = 0, y = 0, angle = 0;
    std::string caption;    // the caption's bytes in the font's code page, empty for none
    uint32_t fade = 0;      // 0..16
    uint32_t tick = 0;      // the scene player's counter, one on from the call just made
    std::string sound;      // the sound file last started, empty for none or stopped
    int32_t portal = -1;    // the portal record the scene ended through, -1 for none
    uint32_t eventsRun = 0; // events the scene has dispatched so far
};

// The tick whose frame a playback's view is: the call just made had the counter one
// lower (0 before the first call).
inline uint32_t ShownTick(const SceneView& v) {
    return v.tick > 0 ? v.tick - 1 : 0;
}

class ScenePlayback {
public:
    ScenePlayback();
    ~ScenePlayback();
    // Puts the document's level in place, the camera on its start pose, and starts the
    // scene. The level must pass the game's checks; false when it has no scene.
    bool Start(const LevelDocument& doc);
    // Start, then every tick up to and including `tick`, so that the view is the frame
    // the viewer shows at that tick. False when the scene has ended by then.
    bool StartAt(const LevelDocument& doc, uint32_t tick);
    // Runs one scene tick; false once the scene has ended.
    bool Step();
    void Stop();
    bool running() const;
    SceneView view() const;

private:
    std::unique_ptr<Engine> engine_;
    int32_t portal_ = -1;
};
