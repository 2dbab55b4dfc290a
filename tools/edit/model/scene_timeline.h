// SPDX-License-Identifier: MIT
// The scene timeline's model: the scene as the viewer shows it at any tick, the whole
// run (when each event ran, where the scene ends, the camera's path), and an event
// moved along the time axis. Every state comes from the engine's own scene player.
#pragma once

#include <cstdint>
#include <vector>

#include "level_edit.h"
#include "scene_playback.h"

// What the viewer's frame of scene tick `tick` shows: the frame of the scene player's
// call with that currentTick, the scene's (tick + 1)-th frame.
struct SceneFrame {
    SceneView view;       // view.tick is the tick asked for, not the player's counter
    bool running = false; // false once the scene has ended (or never started): no overlay
};

// One OpMove as the camera made it: from where it was when the move began to where it
// stood when the move stopped (at its target, or where a later move or the scene's end
// cut it short), with the camera's angle there.
struct CameraMove {
    int32_t event = -1;
    uint32_t startTick = 0, endTick = 0;
    int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    int32_t endAngle = 0;
    bool cut = false; // a move of 0 ticks: the camera jumps
};

// The scene run from its start to its end.
struct SceneRun {
    // For each event, the tick in which it ran: its own tick, or later when a wait held
    // it back; -1 for an event the scene never reaches.
    std::vector<int64_t> eventTicks;
    int64_t endTick = -1; // the tick in which the scene ended; -1 when it does not end
    int32_t portal = -1;  // the portal record it ended through, -1 for none
    std::vector<CameraMove> moves;
};

// How many ticks an event lasts (a wait, a move, a turn, a caption, a fade; 0 for the
// rest): what the ruler draws as its bar and the 65535 rule counts.
uint32_t EventDuration(const SceneEvent& e);

// What of a level the scene player reads (the version, the start pose, the events and
// the messages), and whether two levels agree on it: a scene run holds while it does.
LevelDocument SceneInput(const LevelDocument& doc);
bool SameScene(const LevelDocument& a, const LevelDocument& b);

// A script without OpEnd runs on; the run gives up after the last event plus the
// longest duration, when nothing can change any more.
SceneRun RunWholeScene(const LevelDocument& doc);

// The frame at a tick, from one scene player kept between calls: a later tick of the
// same scene steps on from the last one, an earlier tick or a changed scene starts
// again from tick 0.
class SceneTimeline {
public:
    const SceneFrame& At(const LevelDocument& doc, uint32_t tick);
    // Scene-player calls made so far (for the benchmark and the tests of the cache).
    uint64_t steps() const { return steps_; }

private:
    ScenePlayback player_;
    LevelDocument scene_; // the start pose, events and messages the player runs
    bool valid_ = false;
    int64_t shown_ = -1; // the tick of the player's last call, -1 before the first
    bool ended_ = false;
    SceneFrame frame_;
    uint64_t steps_ = 0;
};

// Where an event dragged to `tick` goes: the tick it can have and its index in the
// script, which stays ordered by tick. It passes the events it is dragged over and
// keeps its place among the events of its new tick that it did not pass; it stays
// before the closing OpEnd, which itself stays last; and it ends, with its duration,
// by tick 65535.
struct EventPlace {
    int32_t index = -1;
    uint16_t tick = 0;
};
EventPlace PlaceEventAtTick(const std::vector<SceneEvent>& events, int32_t index, int64_t tick);

// Moves the event as PlaceEventAtTick says, as one undo step (or a part of the open
// gesture). Returns the event's new index, -1 for an index out of range.
int32_t MoveEventToTick(LevelEdit& edit, int32_t index, int64_t tick);
