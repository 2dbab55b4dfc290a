// SPDX-License-Identifier: MIT
// What the scene timeline under the scene table keeps between frames: the cursor, the
// ruler's zoom, an event being dragged, and the scene's run behind the drawing.
#pragma once

#include <cstdint>

#include "model/scene_timeline.h"

struct TimelineState {
    uint32_t cursor = 0;     // the tick the cursor stands on
    float pixelsPerTick = 1; // the ruler's zoom
    bool fitted = true;      // it shows the whole scene until the wheel zooms
    bool inView = false;     // the 3D view shows the scene at the cursor
    int32_t viewCameraX = 0; // the editor's camera when it did: a move of the camera
    int32_t viewCameraY = 0; // gives the 3D view back to it
    int32_t viewCameraAngle = 0;
    bool showPath = true;         // the camera path on the map, while the timeline shows
    int shownFrame = -100;        // the ImGui frame that last drew the timeline
    bool cursorHeld = false;      // the cursor follows the mouse
    bool followPlay = false;      // keep the playing tick in sight
    int32_t dragEvent = -1;       // the event pressed on, by its index now
    int64_t dragFromTick = 0;     // its tick when pressed
    float dragFromX = 0;          // the mouse then
    bool dragMoved = false;       // the press became a drag (one undo step)
    uint64_t runRevision = ~0ull; // the document last looked at
    LevelDocument runOf;          // the scene of `run`
    bool runValid = false;
    SceneRun run;
    SceneTimeline frames; // the frame at the cursor, kept between looks
};
