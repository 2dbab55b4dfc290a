// SPDX-License-Identifier: MIT
// The scene timeline through the engine's scene player: the frame at a tick with the
// player kept between calls, the whole run watched call by call (which events each
// call dispatched, where the camera stood after it), and moving an event in time.
#include "scene_timeline.h"

#include <algorithm>
#include <cstring>

#include "world/scene_script.h"

namespace {

// The longest run a script of 128 events can have: the last tick, every event held
// back by the longest wait, and the longest duration after the last event. A script
// that has not ended by then never will (it has no OpEnd).
constexpr int64_t kRunLimit =
    int64_t{kLastSceneTick} + int64_t{kMaxEvents} * kMaxSceneTicks + kMaxSceneTicks + 1;

bool SameBytes(const void* a, const void* b, size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// Follows the camera's moves as the calls of a run come in.
class MoveTracker {
public:
    explicit MoveTracker(std::vector<CameraMove>& moves) : moves_(moves) {}

    // Call `tick` has dispatched the OpMove `event`; `before` is the view after the
    // call before it, `after` the view after this call.
    void Started(int32_t event, const SceneEvent& e, int64_t tick, const SceneView& before,
                 const SceneView& after, bool lastMoveOfCall) {
        const auto t = static_cast<uint32_t>(tick);
        if (e.p3 == 0) {
            // A cut: the camera jumps to the target (or the following move's start).
            Close(tick, before);
            CameraMove m{event,
                         t,
                         t,
                         before.x,
                         before.y,
                         static_cast<int32_t>(e.p1),
                         static_cast<int32_t>(e.p2),
                         after.angle,
                         true};
            moves_.push_back(m);
            return;
        }
        // A later move of the same call replaces this one before any frame shows it.
        if (!lastMoveOfCall) return;
        Close(tick, after);
        // The move begins where the camera is at its dispatch; it makes no step in the
        // call that starts it, so that is where the call leaves the camera.
        open_ = true;
        current_ = CameraMove{event, t, t, after.x, after.y, after.x, after.y, after.angle, false};
        plannedEnd_ = tick + e.p3;
    }

    // After every call: a move that has reached its target stops there.
    void Ticked(int64_t tick, const SceneView& after) {
        if (open_ && tick >= plannedEnd_) Close(tick, after);
    }

    void Close(int64_t tick, const SceneView& at) {
        if (!open_) return;
        open_ = false;
        current_.endTick = static_cast<uint32_t>(tick);
        current_.toX = at.x;
        current_.toY = at.y;
        current_.endAngle = at.angle;
        if (current_.endTick > current_.startTick) moves_.push_back(current_);
    }

private:
    std::vector<CameraMove>& moves_;
    bool open_ = false;
    CameraMove current_;
    int64_t plannedEnd_ = 0;
};

// The index of the last OpMove among events [from, to), or -1.
int32_t LastMove(const std::vector<SceneEvent>& events, uint32_t from, uint32_t to) {
    int32_t last = -1;
    for (uint32_t k = from; k < to && k < events.size(); ++k) {
        if (events[k].opcode == OpMove) last = static_cast<int32_t>(k);
    }
    return last;
}

} // namespace

uint32_t EventDuration(const SceneEvent& e) {
    switch (e.opcode) {
    case OpWait: return e.p1;
    case OpMove: return e.p3;
    case OpTurn:
    case OpCaption:
    case OpFade: return e.p2;
    default: return 0;
    }
}

SceneRun RunWholeScene(const LevelDocument& doc) {
    SceneRun run;
    run.eventTicks.assign(doc.events.size(), -1);
    ScenePlayback player;
    if (!player.Start(doc)) return run;
    MoveTracker tracker(run.moves);
    SceneView before = player.view();
    int64_t idleUntil = -1;
    for (int64_t tick = 0; tick < kRunLimit; ++tick) {
        const bool running = player.Step();
        const SceneView after = player.view();
        const uint32_t ran =
            std::min<uint32_t>(after.eventsRun, static_cast<uint32_t>(doc.events.size()));
        const int32_t lastMove = LastMove(doc.events, before.eventsRun, ran);
        for (uint32_t k = before.eventsRun; k < ran; ++k) {
            run.eventTicks[k] = tick;
            if (doc.events[k].opcode == OpMove) {
                tracker.Started(static_cast<int32_t>(k), doc.events[k], tick, before, after,
                                static_cast<int32_t>(k) == lastMove);
            }
        }
        tracker.Ticked(tick, after);
        if (!running) {
            tracker.Close(tick, after);
            run.endTick = tick;
            run.portal = after.portal;
            return run;
        }
        // Every event has run and no OpEnd came: once every duration has run out the
        // scene stands still for good.
        if (ran >= doc.events.size() && idleUntil < 0) idleUntil = tick + kMaxSceneTicks + 1;
        if (idleUntil >= 0 && tick >= idleUntil) break;
        before = after;
    }
    tracker.Close(kRunLimit, before);
    return run;
}

LevelDocument SceneInput(const LevelDocument& doc) {
    LevelDocument s;
    s.version = doc.version;
    s.startX = doc.startX;
    s.startY = doc.startY;
    s.startAngle = doc.startAngle;
    s.events = doc.events;
    s.messages = doc.messages;
    return s;
}

bool SameScene(const LevelDocument& a, const LevelDocument& b) {
    return (a.version >= kLevelSceneVersion) == (b.version >= kLevelSceneVersion) &&
           a.startX == b.startX && a.startY == b.startY && a.startAngle == b.startAngle &&
           a.events.size() == b.events.size() && a.messages.size() == b.messages.size() &&
           SameBytes(a.events.data(), b.events.data(), a.events.size() * sizeof(SceneEvent)) &&
           SameBytes(a.messages.data(), b.messages.data(),
                     a.messages.size() * sizeof(SceneMessage));
}

const SceneFrame& SceneTimeline::At(const LevelDocument& doc, uint32_t tick) {
    if (!valid_ || !SameScene(scene_, doc) || static_cast<int64_t>(tick) < shown_) {
        scene_ = SceneInput(doc);
        valid_ = true;
        shown_ = -1;
        ended_ = !player_.Start(doc);
    }
    while (!ended_ && shown_ < static_cast<int64_t>(tick)) {
        ++steps_;
        ++shown_;
        if (!player_.Step()) ended_ = true;
    }
    frame_.view = player_.view();
    frame_.view.tick = tick;
    frame_.running = !ended_;
    return frame_;
}

EventPlace PlaceEventAtTick(const std::vector<SceneEvent>& events, int32_t index, int64_t tick) {
    const auto n = static_cast<int32_t>(events.size());
    if (index < 0 || index >= n) return {};
    const SceneEvent& e = events[index];
    const bool closed = events.back().opcode == OpEnd;
    const bool isEnd = closed && index == n - 1;
    int64_t low = 0;
    int64_t high = std::max<int64_t>(0, int64_t{kLastSceneTick} - EventDuration(e));
    if (isEnd && index > 0) low = events[index - 1].tick; // the end stays the last event
    if (closed && !isEnd) high = std::min<int64_t>(high, events.back().tick);
    const int64_t t = std::clamp(tick, low, std::max(low, high));

    // Positions among the other events: position p is before the p-th of them.
    auto other = [&](int32_t p) { return events[p < index ? p : p + 1]; };
    int32_t p = index;
    if (t > e.tick) {
        const int32_t last = closed && !isEnd ? n - 2 : n - 1; // never past the end
        while (p < last && other(p).tick < t) ++p;
    } else {
        while (p > 0 && other(p - 1).tick > t) --p;
    }
    return {p, static_cast<uint16_t>(t)};
}

int32_t MoveEventToTick(LevelEdit& edit, int32_t index, int64_t tick) {
    const EventPlace place = PlaceEventAtTick(edit.doc().events, index, tick);
    if (place.index < 0) return -1;
    edit.Apply("move event", [&](LevelDocument& d) {
        SceneEvent e = d.events[index];
        e.tick = place.tick;
        d.events.erase(d.events.begin() + index);
        d.events.insert(d.events.begin() + place.index, e);
        return true;
    });
    return place.index;
}
