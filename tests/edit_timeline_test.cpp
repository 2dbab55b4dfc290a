// SPDX-License-Identifier: MIT
// The editor's scene timeline: the frame it shows at a tick against the game's own
// scene player on the level loaded as the game loads it, the whole run (when events
// run, where the scene ends, the camera's path), and events dragged along the ruler.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "edit/model/level_edit.h"
#include "edit/model/scene_timeline.h"
#include "engine/engine.h"
#include "game/running_level.h"
#include "level_fixture.h"
#include "scene/scene_player.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

namespace {

SceneEvent Ev(uint16_t tick, uint8_t op, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0) {
    return FixtureEvent(tick, op, p1, p2, p3);
}

// The editor's new room (start (160, 160) looking along +x) with two captions and a
// faded portal, and the scene given.
LevelDocument SceneLevel(std::vector<SceneEvent> events) {
    LevelDocument d = NewLevelDocument();
    d.tiles[TileIndex(7, 1)] = TilePortal;
    d.portals.push_back(FixturePortal(7, 1, "map.dat", 2, 2, 0, 1));
    d.messages.push_back(FixtureMessage("Hello"));
    d.messages.push_back(FixtureMessage("Second\nline"));
    d.events = std::move(events);
    return d;
}

struct SceneCase {
    const char* name;
    std::vector<SceneEvent> events;
    std::vector<uint32_t> ticks; // asked in this order, earlier ones after later ones too
};

std::vector<SceneCase> SceneCases() {
    return {
        {"moves, a turn and a cut",
         {Ev(0, OpMove, 480, 160, 30), Ev(0, OpTurn, 128, 20), Ev(40, OpMove, 160, 480, 0),
          Ev(41, OpMove, 480, 480, 10), Ev(60, OpEnd)},
         {0, 15, 29, 30, 40, 41, 45, 60, 70, 7}},
        {"waits hold events back",
         {Ev(0, OpWait, 50), Ev(10, OpCaption, 0, 20), Ev(60, OpWait, 0), Ev(60, OpCaption, 1),
          Ev(80, OpHideCaption), Ev(100, OpEnd)},
         {0, 10, 49, 50, 69, 70, 60, 80, 99, 100, 130, 1}},
        {"caption and fades",
         {Ev(0, OpCaption, 0), Ev(5, OpFade, 16, 16), Ev(30, OpFade, 0, 8), Ev(50, OpEnd)},
         {0, 5, 6, 13, 21, 30, 34, 38, 50, 51, 12}},
        {"ends through a portal while faded",
         {Ev(0, OpFade, 8, 10), Ev(0, OpMove, 400, 100, 40), Ev(20, OpPortal, 0), Ev(21, OpEnd)},
         {0, 10, 19, 20, 21, 500, 3}},
    };
}

// What the game's frame of scene tick `tick` shows, from the game's engine with the
// level loaded from its file as the game loads it: the scene started on the start
// pose and stepped through the call with that currentTick (tick + 1 calls).
struct GameFrame {
    int32_t x, y, angle;
    std::string caption;
    uint32_t fade;
    bool active;
};
class GameScene {
public:
    explicit GameScene(const LevelDocument& d) {
        WriteFileBytes("assets/scene.dat", EncodeLevel(d));
        EXPECT_EQ(1u, LoadLevel(*e_, "scene.dat", kUseStartPose, 0, 0));
        start_ = e_->world.camera;
    }
    GameFrame At(uint32_t tick) {
        e_->world.camera = start_; // where the scene left it last time
        EXPECT_EQ(1u, StartScene(*e_));
        for (uint32_t call = 0; call <= tick && e_->scene.active; ++call) StepScene(*e_);
        GameFrame f{e_->world.camera.x,  e_->world.camera.y,   e_->world.camera.angle, "",
                    e_->scene.sceneFade, e_->scene.active != 0};
        const auto slot = static_cast<uint32_t>(e_->scene.captionIndex);
        if (slot < e_->world.level.messageCount) f.caption = e_->world.level.messages[slot].text;
        return f;
    }

private:
    std::unique_ptr<Engine> e_ = std::make_unique<Engine>();
    Camera start_{};
};

void ExpectSameFrame(const SceneFrame& got, const GameFrame& want, uint32_t tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    EXPECT_EQ(want.x, got.view.x);
    EXPECT_EQ(want.y, got.view.y);
    EXPECT_EQ(want.angle, got.view.angle);
    EXPECT_EQ(want.caption, got.view.caption);
    EXPECT_EQ(want.fade, got.view.fade);
    EXPECT_EQ(want.active, got.running);
    EXPECT_EQ(tick, got.view.tick);
}

TEST(EditTimeline, FrameAtATickIsTheGamesFrameOfThatTick) {
    ScopedTempDir dir;
    for (const SceneCase& c : SceneCases()) {
        SCOPED_TRACE(c.name);
        const LevelDocument d = SceneLevel(c.events);
        GameScene game(d);
        // One timeline over every tick in turn, as a cursor dragged forward, on past the
        // end...
        SceneTimeline forward;
        for (uint32_t t = 0; t <= 140; ++t) ExpectSameFrame(forward.At(d, t), game.At(t), t);
        // ... and one asked out of order, back and forth, as a cursor is clicked about.
        SceneTimeline jumping;
        for (uint32_t t : c.ticks) ExpectSameFrame(jumping.At(d, t), game.At(t), t);
    }
}

TEST(EditTimeline, TheFrameAtATickFollowsEditsAndSteppingOnIsCheap) {
    ScopedTempDir dir;
    LevelDocument d = SceneLevel({Ev(0, OpMove, 480, 160, 100), Ev(200, OpEnd)});
    SceneTimeline timeline;
    // The move starts in the call of tick 0 and makes its 50th step in that of tick 50.
    EXPECT_EQ(320, timeline.At(d, 50).view.x); // 160 + 320 * 50 / 100
    const uint64_t before = timeline.steps();
    timeline.At(d, 60);
    EXPECT_EQ(before + 10, timeline.steps()) << "moving forward steps on from the last tick";
    timeline.At(d, 60);
    EXPECT_EQ(before + 10, timeline.steps()) << "the same tick again costs nothing";
    d.tiles[TileIndex(9, 9)] = 1;
    d.sprites.push_back(FixtureSprite(300, 300, 10));
    timeline.At(d, 60);
    EXPECT_EQ(before + 10, timeline.steps()) << "an edit the scene does not read keeps the run";

    // A changed scene, or a message, is run again from its start.
    d.events[0].p1 = 800;
    ExpectSameFrame(timeline.At(d, 59), GameScene(d).At(59), 59);
    d.events.insert(d.events.begin(), Ev(0, OpCaption, 0));
    EXPECT_EQ("Hello", timeline.At(d, 59).view.caption);
    std::strcpy(d.messages[0].text, "Changed");
    EXPECT_EQ("Changed", timeline.At(d, 59).view.caption);

    // No scene: the start pose, nothing running.
    d.events.clear();
    const SceneFrame& none = timeline.At(d, 10);
    EXPECT_FALSE(none.running);
    EXPECT_EQ(160, none.view.x);
    EXPECT_TRUE(none.view.caption.empty());
}

TEST(EditTimeline, PlayFromATickGoesOnAsTheTimelineShows) {
    ScopedTempDir dir;
    const LevelDocument d = SceneLevel(SceneCases()[0].events);
    ScenePlayback play;
    ASSERT_TRUE(play.StartAt(d, 15));
    EXPECT_EQ(15u, ShownTick(play.view()));
    SceneTimeline timeline;
    for (uint32_t t = 16; t < 60; ++t) {
        ASSERT_TRUE(play.Step()) << t;
        const SceneView v = play.view();
        EXPECT_EQ(t, ShownTick(v)) << "the tick the playback shows is the cursor's";
        const SceneFrame& f = timeline.At(d, t);
        EXPECT_EQ(f.view.x, v.x) << t;
        EXPECT_EQ(f.view.y, v.y) << t;
        EXPECT_EQ(f.view.angle, v.angle) << t;
    }
    EXPECT_FALSE(play.Step()); // the call of tick 60 ends it
    EXPECT_FALSE(play.StartAt(d, 60)) << "nothing to play from the end on";
}

TEST(EditTimeline, TheWholeRunTellsWhenEventsRanAndWhereTheCameraWent) {
    ScopedTempDir dir;
    const LevelDocument waits = SceneLevel(SceneCases()[1].events);
    const SceneRun w = RunWholeScene(waits);
    EXPECT_EQ((std::vector<int64_t>{0, 50, 60, 60, 80, 100}), w.eventTicks);
    EXPECT_EQ(100, w.endTick);
    EXPECT_EQ(-1, w.portal);

    const LevelDocument moves = SceneLevel(SceneCases()[0].events);
    const SceneRun m = RunWholeScene(moves);
    ASSERT_EQ(3u, m.moves.size());
    const CameraMove& first = m.moves[0];
    EXPECT_EQ(0, first.event);
    EXPECT_EQ(160, first.fromX);
    EXPECT_EQ(160, first.fromY);
    EXPECT_EQ(480, first.toX);
    EXPECT_EQ(160, first.toY);
    EXPECT_EQ(30u, first.endTick);
    EXPECT_EQ(128, first.endAngle); // the turn of 20 ticks is done by then
    EXPECT_FALSE(first.cut);
    const CameraMove& cut = m.moves[1];
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(40u, cut.startTick);
    EXPECT_EQ(480, cut.fromX);
    EXPECT_EQ(160, cut.toX);
    EXPECT_EQ(480, cut.toY);
    const CameraMove& third = m.moves[2];
    EXPECT_EQ(3, third.event);
    EXPECT_EQ(160, third.fromX);
    EXPECT_EQ(480, third.toX);
    EXPECT_EQ(51u, third.endTick);

    // A move replaced half-way stops where the camera was then; one cut short by the
    // end of the scene stops where the scene left the camera.
    const LevelDocument replaced =
        SceneLevel({Ev(0, OpMove, 480, 160, 40), Ev(20, OpMove, 160, 480, 10), Ev(25, OpEnd)});
    const SceneRun r = RunWholeScene(replaced);
    ASSERT_EQ(2u, r.moves.size());
    SceneTimeline timeline;
    EXPECT_EQ(20u, r.moves[0].endTick);
    EXPECT_EQ(timeline.At(replaced, 20).view.x, r.moves[0].toX);
    EXPECT_EQ(25u, r.moves[1].endTick);
    EXPECT_EQ(timeline.At(replaced, 25).view.y, r.moves[1].toY);
    EXPECT_EQ(25, r.endTick);

    const SceneRun p = RunWholeScene(SceneLevel(SceneCases()[3].events));
    EXPECT_EQ(20, p.endTick);
    EXPECT_EQ(0, p.portal);
    EXPECT_EQ((std::vector<int64_t>{0, 0, 20, -1}), p.eventTicks);

    // A script without its OpEnd does not end; the run still stops.
    const SceneRun open = RunWholeScene(SceneLevel({Ev(0, OpWait, 10), Ev(5, OpCaption, 0)}));
    EXPECT_EQ(-1, open.endTick);
    EXPECT_EQ((std::vector<int64_t>{0, 10}), open.eventTicks);
}

TEST(EditTimeline, DraggedEventsKeepTheScriptInTickOrder) {
    // caption 0, wait 0, move 10, fade 30, end 100
    const std::vector<SceneEvent> events = {Ev(0, OpCaption, 0), Ev(0, OpWait, 50),
                                            Ev(10, OpMove, 480, 160, 20), Ev(30, OpFade, 8, 10),
                                            Ev(100, OpEnd)};
    struct Case {
        const char* what;
        int32_t index;
        int64_t tick;
        int32_t wantIndex;
        uint16_t wantTick;
    };
    const Case cases[] = {
        {"later, passing nothing", 2, 20, 2, 20},
        {"past a later event", 2, 40, 3, 40},
        {"onto a later event's tick: before it", 2, 30, 2, 30},
        {"back onto an earlier event's tick: after it", 3, 10, 3, 10},
        {"back past events to tick 0: after those of tick 0", 3, 0, 2, 0},
        {"before tick 0", 3, -40, 2, 0},
        {"past the end: held before it, at its tick", 2, 500, 3, 100},
        {"the end before the last event: held after it", 4, 5, 4, 30},
        {"the end later", 4, 900, 4, 900},
        {"the first event past all others", 0, 60, 3, 60},
        {"out of range", 5, 10, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EventPlace place = PlaceEventAtTick(events, c.index, c.tick);
        EXPECT_EQ(c.wantIndex, place.index);
        if (place.index >= 0) {
            EXPECT_EQ(c.wantTick, place.tick);
        }
    }
    // An event and its duration end by tick 65535, and a script under construction
    // (no end yet) lets events go past the last one.
    const std::vector<SceneEvent> open = {Ev(0, OpWait, 3600), Ev(10, OpCaption, 0, 0)};
    const EventPlace wait = PlaceEventAtTick(open, 0, 70000);
    EXPECT_EQ(1, wait.index);
    EXPECT_EQ(65535 - 3600, wait.tick);
    EXPECT_EQ(65535, PlaceEventAtTick(open, 1, 70000).tick);
}

TEST(EditTimeline, ADragAlongTheRulerIsOneUndoStep) {
    LevelEdit edit(SceneLevel({Ev(0, OpCaption, 0), Ev(10, OpMove, 480, 160, 20),
                               Ev(30, OpFade, 8, 10), Ev(100, OpEnd)}));
    const std::vector<SceneEvent> before = edit.doc().events;
    const size_t steps = edit.undoCount();
    edit.BeginGesture();
    int32_t at = 1; // the move, dragged forth and back as the mouse goes
    for (int64_t tick : {20, 35, 60, 90, 45, 40}) at = MoveEventToTick(edit, at, tick);
    edit.EndGesture();
    EXPECT_EQ(2, at);
    EXPECT_EQ(steps + 1, edit.undoCount());
    EXPECT_EQ(OpFade, edit.doc().events[1].opcode);
    EXPECT_EQ(OpMove, edit.doc().events[2].opcode);
    EXPECT_EQ(40, edit.doc().events[2].tick);
    EXPECT_EQ(480u, edit.doc().events[2].p1) << "only the tick changes";

    ASSERT_TRUE(edit.Undo());
    ASSERT_EQ(before.size(), edit.doc().events.size());
    EXPECT_EQ(0, std::memcmp(before.data(), edit.doc().events.data(),
                             before.size() * sizeof(SceneEvent)));
    ASSERT_TRUE(edit.Redo());
    EXPECT_EQ(40, edit.doc().events[2].tick);

    // A drag that ends where it began leaves no step.
    edit.BeginGesture();
    at = MoveEventToTick(edit, 2, 70);
    at = MoveEventToTick(edit, at, 40);
    edit.EndGesture();
    EXPECT_EQ(2, at);
    EXPECT_EQ(steps + 1, edit.undoCount());
}

} // namespace
