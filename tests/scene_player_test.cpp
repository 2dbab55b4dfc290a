// SPDX-License-Identifier: MIT
// The scene player tick by tick: when events run, how waits hold them back, the
// move, turn and fade steps, caption expiry, the ends of a scene, and what starting
// and stopping a scene leave behind. Scripts are put straight into the level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/level_change.h"
#include "scene/scene_player.h"
#include "world/scene_script.h"

namespace {

// Drives the scene player one tick at a time and checks the engine state between calls. A test
// writes events and messages into the level, starts the scene with StartScene, then calls
// StepScene directly or through RunTicks, which collects one probed value per call. The expected
// values pin down the order inside a call: running steps and the wait advance first, then the
// events that are due run, so a step started in call t first moves something in call t + 1. The
// script must be in place before StartScene, which refuses a level without events.
SceneEvent Ev(uint16_t tick, uint8_t opcode, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0,
              uint8_t flag = 0) {
    return SceneEvent{tick, opcode, flag, p1, p2, p3};
}

// Fills both tables from slot 0 and sets the counts to match; slots beyond the new counts keep
// what they held. The number of entries is not checked here, so callers must stay within the
// level's tables.
void SetScript(Engine& e, std::initializer_list<SceneEvent> events,
               std::initializer_list<const char*> messages = {}) {
    Level& level = e.world.level;
    level.eventCount = 0;
    for (const SceneEvent& ev : events) level.events[level.eventCount++] = ev;
    level.messageCount = 0;
    for (const char* text : messages) {
        SceneMessage& m = level.messages[level.messageCount++];
        // Clearing the whole buffer and then copying at most one byte less than it holds leaves
        // the text zero-terminated whatever its length.
        std::memset(m.text, 0, sizeof m.text);
        std::strncpy(m.text, text, sizeof m.text - 1);
    }
}

// Starts the scene and runs `calls` ticks, recording `probe` after each one; the
// entry at index t is what the frame of the call with currentTick t shows.
std::vector<int32_t> RunTicks(Engine& e, uint32_t calls,
                              const std::function<int32_t(Engine&)>& probe) {
    std::vector<int32_t> seen;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. After a failed start the calls still run, so the
    // result still has one entry per call and indexing it stays valid.
    EXPECT_EQ(StartScene(e), 1u);
    for (uint32_t t = 0; t < calls; ++t) {
        StepScene(e);
        seen.push_back(probe(e));
    }
    return seen;
}

// A probe for RunTicks; -1 means that no caption is shown.
int32_t Caption(Engine& e) {
    return e.scene.captionIndex;
}
int32_t CameraX(Engine& e) {
    return e.world.camera.x;
}
int32_t Angle(Engine& e) {
    return e.world.camera.angle;
}
int32_t Fade(Engine& e) {
    return static_cast<int32_t>(e.scene.sceneFade);
}

// The first call (by currentTick) after which the caption is shown, or -1.
int32_t FirstShown(const std::vector<int32_t>& captions) {
    for (size_t t = 0; t < captions.size(); ++t) {
        if (captions[t] != -1) return static_cast<int32_t>(t);
    }
    return -1;
}

// gtest makes a new fixture object for each test, so no scene state passes from one to the next.
// The table-driven tests declare a local e that hides this one, which gives each row a new engine
// too.
class ScenePlayer : public ::testing::Test {
protected:
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
};

TEST_F(ScenePlayer, CaptionStaysItsFramesAndTheSceneEndsOnItsTick) {
    SetScript(*e, {Ev(0, OpCaption, 0, 120), Ev(200, OpEnd)}, {"Hello"});
    ASSERT_EQ(StartScene(*e), 1u);
    for (uint32_t t = 0; t <= 200; ++t) {
        // ASSERT, since the expectations below are written in terms of t and mean nothing once the
        // loop and the player's tick have drifted apart.
        ASSERT_EQ(e->scene.currentTick, t);
        StepScene(*e);
        // A caption started at tick 0 for 120 ticks ends at tick 120 and is already gone after
        // that call, so it shows after exactly 120 calls, 0 to 119.
        EXPECT_EQ(e->scene.captionIndex, t < 120 ? 0 : -1)
            << "after the call with currentTick " << t;
        EXPECT_EQ(e->scene.active, t < 200 ? 1u : 0u) << "after the call with currentTick " << t;
    }
    // OpEnd leaves StepScene at once: the tick is not counted.
    EXPECT_EQ(e->scene.currentTick, 200u);
    // The index has moved past OpEnd although its tick was not counted.
    EXPECT_EQ(e->scene.nextEvent, 2u);
}

// A wait counts down in the calls after the one that starts it, and the call that brings it to
// zero goes on to run events. A held event therefore runs at the later of its own tick and the
// wait's end: a wait of 4 started at tick 3 ends at 7, so a tick-3 caption shows at 7, while a
// wait of 10 ends before a tick-20 caption is due.
TEST_F(ScenePlayer, WaitsHoldLaterEventsBackWithoutShiftingThem) {
    struct Case {
        const char* name;
        std::vector<SceneEvent> script;
        int32_t firstShown;
    };
    const Case cases[] = {
        {"wait 1 before a tick-0 caption", {Ev(0, OpWait, 1), Ev(0, OpCaption, 0)}, 1},
        {"wait 0 before a tick-0 caption", {Ev(0, OpWait, 0), Ev(0, OpCaption, 0)}, 0},
        {"wait 100 holds a tick-10 caption", {Ev(0, OpWait, 100), Ev(10, OpCaption, 0)}, 100},
        {"wait 10 does not delay a tick-20 caption", {Ev(0, OpWait, 10), Ev(20, OpCaption, 0)}, 20},
        {"caption due at tick 3, wait started at 3", {Ev(3, OpWait, 4), Ev(3, OpCaption, 0)}, 7},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<Engine>();
        Level& level = e->world.level;
        level.eventCount = 0;
        // SetScript takes initializer lists, which a vector cannot be turned into, so the row's
        // script is copied by hand.
        for (const SceneEvent& ev : c.script) level.events[level.eventCount++] = ev;
        // The end lies far beyond the 150 calls made below, so the scene is still running whenever
        // the caption appears.
        level.events[level.eventCount++] = Ev(1000, OpEnd);
        level.messageCount = 1;
        std::strcpy(level.messages[0].text, "x");
        EXPECT_EQ(FirstShown(RunTicks(*e, 150, Caption)), c.firstShown) << c.name;
    }
}

TEST_F(ScenePlayer, StepsGoOnDuringAWaitAndCaptionsExpireInIt) {
    // All three events run in call 0, the wait last. It holds back events and nothing else: the
    // fade still adds 16 / 4 = 4 per call, and the caption expires at tick 3.
    SetScript(*e, {Ev(0, OpFade, 16, 4), Ev(0, OpCaption, 0, 3), Ev(0, OpWait, 50), Ev(60, OpEnd)},
              {"x"});
    std::vector<int32_t> captions;
    // RunTicks records one value per call, so the probe gathers the captions on the side to
    // observe both in a single run.
    const std::vector<int32_t> fades = RunTicks(*e, 6, [&](Engine& en) {
        captions.push_back(en.scene.captionIndex);
        return static_cast<int32_t>(en.scene.sceneFade);
    });
    EXPECT_EQ(fades, (std::vector<int32_t>{0, 4, 8, 12, 16, 16}));
    EXPECT_EQ(captions, (std::vector<int32_t>{0, 0, 0, -1, -1, -1}));
    // The call that starts the wait does not count it down, so six calls take off five.
    EXPECT_EQ(e->scene.waitRemaining, 50u - 5u);
}

// Each position is the start plus delta * step / duration in integers, computed from the start and
// not from the previous position, so rounding does not build up and the last step lands exactly.
// From 200 to 100 over 3, -100 / 3 gives -33 and then -66, hence 167 and 134; rounding down would
// give 166 and 133.
TEST_F(ScenePlayer, MovesStepLinearlyAndLandOnTheTarget) {
    struct Case {
        const char* name;
        int32_t fromX, fromY, toX, toY;
        std::vector<int32_t> xs, ys; // calls with currentTick 5..8
    };
    const Case cases[] = {
        {"100 -> 200 along x", 100, 100, 200, 100, {100, 133, 166, 200}, {100, 100, 100, 100}},
        {"200 -> 100 truncates towards zero",
         200,
         100,
         100,
         100,
         {200, 167, 134, 100},
         {100, 100, 100, 100}},
        {"diagonal, both ways at once",
         100,
         200,
         200,
         100,
         {100, 133, 166, 200},
         {200, 167, 134, 100}},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<Engine>();
        e->world.camera.x = c.fromX;
        e->world.camera.y = c.fromY;
        SetScript(*e, {Ev(5, OpMove, static_cast<uint32_t>(c.toX), static_cast<uint32_t>(c.toY), 3),
                       Ev(100, OpEnd)});
        std::vector<int32_t> ys;
        std::vector<int32_t> xs = RunTicks(*e, 9, [&](Engine& en) {
            ys.push_back(en.world.camera.y);
            return en.world.camera.x;
        });
        // Calls 0 to 4 come before the move and show the starting position. What remains is the
        // call that starts it and its three steps.
        xs.erase(xs.begin(), xs.begin() + 5);
        ys.erase(ys.begin(), ys.begin() + 5);
        EXPECT_EQ(xs, c.xs) << c.name;
        EXPECT_EQ(ys, c.ys) << c.name;
        EXPECT_EQ(e->scene.moveDuration, 0u) << c.name << ": the move is over";
    }
}

TEST_F(ScenePlayer, ZeroDurationsTakeEffectInScriptOrder) {
    // The camera jumps in the same call; the turn that follows sees the new angle.
    e->world.camera = Camera{100, 100, 0};
    // All four events run in the first call, and a duration of 0 applies its target there and
    // then. The second turn must therefore measure from 300, set just before it, and not from the
    // initial 0.
    SetScript(*e, {Ev(0, OpMove, 700, 900, 0), Ev(0, OpTurn, 300, 0), Ev(0, OpFade, 9, 0),
                   Ev(0, OpTurn, 10, 2), Ev(9, OpEnd)});
    ASSERT_EQ(StartScene(*e), 1u);
    StepScene(*e);
    EXPECT_EQ(e->world.camera.x, 700);
    EXPECT_EQ(e->world.camera.y, 900);
    EXPECT_EQ(e->world.camera.angle, 300) << "the two-tick turn has not stepped yet";
    EXPECT_EQ(e->scene.turnFrom, 300);
    EXPECT_EQ(e->scene.turnDelta, 222) << "up through 511 is shorter than down by 290";
    EXPECT_EQ(e->scene.sceneFade, 9u);
    StepScene(*e);
    // Halfway through the two ticks: 300 + 222 / 2 = 411.
    EXPECT_EQ(e->world.camera.angle, 411);
    StepScene(*e);
    // 300 + 222 = 522, which wraps by 512 to 10.
    EXPECT_EQ(e->world.camera.angle, 10);
}

TEST_F(ScenePlayer, TurnsTakeTheShorterWayAndWrap) {
    e->world.camera.angle = 500;
    // Going up from 500 to 10 takes 22 units across the wrap, against 490 going down. The offsets
    // 22 * k / 4 are 5, 11, 16 and 22, so the third step reaches 516 and shows as 4.
    SetScript(*e, {Ev(0, OpTurn, 10, 4), Ev(100, OpEnd)});
    const std::vector<int32_t> angles = RunTicks(*e, 5, Angle);
    EXPECT_EQ(e->scene.turnDelta, 22);
    EXPECT_EQ(angles, (std::vector<int32_t>{500, 505, 511, 4, 10}));

    // A half turn goes towards decreasing angles: 511, 510, ... 256.
    auto half = std::make_unique<Engine>();
    half->world.camera.angle = 0;
    SetScript(*half, {Ev(0, OpTurn, 256, 256), Ev(1000, OpEnd)});
    // One call to start the turn and 256 to step it; entry 0 still shows the starting angle, so
    // the loop begins at 1.
    const std::vector<int32_t> steps = RunTicks(*half, 257, Angle);
    EXPECT_EQ(half->scene.turnDelta, -256);
    for (int32_t k = 1; k <= 256; ++k) {
        EXPECT_EQ(steps[k], 512 - k) << "step " << k << " of the half turn";
    }
}

// Fades use the same truncating arithmetic as moves. From 16 to 0 over 3 the offsets are -5, -10
// and -16, giving 11, 6 and 0; from 5 to 7 over 4 they are 0, 1, 1 and 2, so the first step shows
// no change.
TEST_F(ScenePlayer, FadesStepTowardsTheirTarget) {
    struct Case {
        const char* name;
        uint32_t from, to, duration;
        std::vector<int32_t> steps; // the calls after the one that starts the fade
    };
    const Case cases[] = {
        {"0 -> 16 over 16", 0, 16, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"16 -> 0 over 4", 16, 0, 4, {12, 8, 4, 0}},
        {"16 -> 0 over 3 truncates towards zero", 16, 0, 3, {11, 6, 0}},
        {"5 -> 7 over 4", 5, 7, 4, {5, 6, 6, 7}},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<Engine>();
        // The fade of duration 0 at tick 0 sets the starting level; the one under test begins a
        // call later.
        SetScript(*e, {Ev(0, OpFade, c.from, 0), Ev(1, OpFade, c.to, c.duration), Ev(100, OpEnd)});
        // Two calls for the two fade events, then one for each step.
        std::vector<int32_t> fades = RunTicks(*e, 2 + c.duration, Fade);
        EXPECT_EQ(fades[1], static_cast<int32_t>(c.from))
            << c.name << ": nothing in the first call";
        fades.erase(fades.begin(), fades.begin() + 2);
        EXPECT_EQ(fades, c.steps) << c.name;
    }
}

TEST_F(ScenePlayer, ANewStepOfAKindReplacesTheRunningOne) {
    e->world.camera = Camera{0, 0, 0};
    // In call 2 the first move takes its second step, to 200, before the event replaces it. Were
    // events run first, the new move would start from 100.
    SetScript(*e, {Ev(0, OpMove, 400, 0, 4), Ev(2, OpMove, 0, 0, 2), Ev(100, OpEnd)});
    const std::vector<int32_t> xs = RunTicks(*e, 5, CameraX);
    // The second move starts from 200 (reached in call 2) and heads back to 0.
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 100, 200, 100, 0}));
    EXPECT_EQ(e->scene.moveFromX, 200);
}

TEST_F(ScenePlayer, TwoCaptionsInOneTickShowTheLaterOne) {
    SetScript(*e, {Ev(4, OpCaption, 0), Ev(4, OpCaption, 1), Ev(100, OpEnd)}, {"first", "second"});
    const std::vector<int32_t> captions = RunTicks(*e, 6, Caption);
    EXPECT_EQ(captions, (std::vector<int32_t>{-1, -1, -1, -1, 1, 1}));
}

TEST_F(ScenePlayer, HideCaptionAndEndTickBookkeeping) {
    // A caption's end tick is its start plus its duration, here 2 + 10 = 12. Hiding it resets that
    // to 0, and a duration of 0 also stores 0, so the caption of tick 6 has no expiry and stays
    // up.
    SetScript(*e,
              {Ev(2, OpCaption, 0, 10), Ev(5, OpHideCaption), Ev(6, OpCaption, 0), Ev(99, OpEnd)},
              {"x"});
    std::vector<int32_t> endTicks;
    const std::vector<int32_t> captions = RunTicks(*e, 8, [&](Engine& en) {
        endTicks.push_back(static_cast<int32_t>(en.scene.captionEndTick));
        return en.scene.captionIndex;
    });
    EXPECT_EQ(captions, (std::vector<int32_t>{-1, -1, 0, 0, 0, -1, 0, 0}));
    EXPECT_EQ(endTicks, (std::vector<int32_t>{0, 0, 12, 12, 12, 0, 0, 0}));
}

TEST_F(ScenePlayer, EndAndUnknownOpcodesStopTheSceneAtOnce) {
    // The explicit uint8_t elements give the list one type. 9 and 255 are not opcodes the player
    // knows, and it must treat them just as it treats OpEnd.
    for (uint8_t opcode : {uint8_t{OpEnd}, uint8_t{9}, uint8_t{255}}) {
        auto e = std::make_unique<Engine>();
        e->world.camera = Camera{330, 100, 7};
        SetScript(*e,
                  {Ev(0, OpFade, 12, 0), Ev(0, OpCaption, 0), Ev(0, OpMove, 500, 100, 10),
                   Ev(3, opcode), Ev(3, OpCaption, 1)},
                  {"a", "b"});
        ASSERT_EQ(StartScene(*e), 1u);
        // Four calls cover ticks 0 to 3. The move takes its third step in the last of them, before
        // the ending event runs: 330 + 170 * 3 / 10 = 381.
        for (int i = 0; i < 4; ++i) StepScene(*e);
        const std::string name = "opcode " + std::to_string(opcode);
        EXPECT_EQ(e->scene.active, 0u) << name;
        EXPECT_EQ(e->scene.currentTick, 3u) << name << ": the ending tick is not counted";
        EXPECT_EQ(e->scene.captionIndex, -1) << name << ": nothing after it runs";
        EXPECT_EQ(e->scene.sceneFade, 0u) << name;
        EXPECT_EQ(e->world.camera.x, 381) << name << ": the camera stays where the move left it";
        // Further ticks of an ended scene change nothing.
        StepScene(*e);
        EXPECT_EQ(e->scene.currentTick, 3u) << name;
        EXPECT_EQ(e->world.camera.x, 381) << name;
    }
}

// The values set here differ from what a start or a stop would write, so any reset on the refused
// path would show.
TEST_F(ScenePlayer, StartSceneWithoutEventsOnlyClearsTheRequest) {
    e->scene.autoplayPending = 1;
    e->scene.captionIndex = 3;
    e->scene.currentTick = 77;
    e->world.lastTileIndex = -1;
    EXPECT_EQ(StartScene(*e), 0u);
    EXPECT_EQ(e->scene.autoplayPending, 0u);
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_EQ(e->scene.captionIndex, 3) << "no StopScene either";
    EXPECT_EQ(e->scene.currentTick, 77u);
    EXPECT_EQ(e->world.lastTileIndex, -1);
}

TEST_F(ScenePlayer, StopSceneClearsEverythingButTheCounters) {
    SceneState& s = e->scene;
    s.active = 1;
    s.autoplayPending = 1;
    s.currentTick = 40;
    s.nextEvent = 3;
    s.waitRemaining = 9;
    s.captionIndex = 2;
    s.captionEndTick = 50;
    s.sceneFade = 11;
    s.moveDuration = s.turnDuration = s.fadeDuration = 5;
    // Tiles are 64 units wide and rows hold 32 of them. 330 falls in column 5 and 511, the last
    // unit of its tile, in row 7, which gives index 7 * 32 + 5 = 229.
    e->world.camera = Camera{5 * 64 + 10, 7 * 64 + 63, 99};
    StopScene(*e);
    EXPECT_EQ(s.active, 0u);
    EXPECT_EQ(s.autoplayPending, 0u);
    EXPECT_EQ(s.captionIndex, -1);
    EXPECT_EQ(s.captionEndTick, 0u);
    EXPECT_EQ(s.sceneFade, 0u);
    EXPECT_EQ(s.moveDuration + s.turnDuration + s.fadeDuration, 0u);
    EXPECT_EQ(s.waitRemaining, 0u);
    EXPECT_EQ(s.currentTick, 40u);
    EXPECT_EQ(s.nextEvent, 3u);
    EXPECT_EQ(e->world.lastTileIndex, 7 * 32 + 5) << "the camera's tile counts as seen";
    EXPECT_EQ(e->world.camera.x, 5 * 64 + 10);

    // A restart begins the script from its first event again.
    SetScript(*e, {Ev(0, OpCaption, 0), Ev(5, OpEnd)}, {"x"});
    EXPECT_EQ(StartScene(*e), 1u);
    EXPECT_EQ(s.active, 1u);
    EXPECT_EQ(s.currentTick, 0u);
    // StartScene resets the counters that StopScene left alone but runs no event itself; the
    // tick-0 caption waits for the first StepScene.
    EXPECT_EQ(s.nextEvent, 0u);
}

TEST_F(ScenePlayer, SoundEventsBuildThePathFromTheMessage) {
    SetScript(
        *e,
        {Ev(0, OpSound, 1, 0, 0, 1), Ev(1, OpSound, 0xFFFFFFFFu), Ev(2, OpSound, 0), Ev(9, OpEnd)},
        {"door.wav", "Wind Loop.WAV"});
    ASSERT_EQ(StartScene(*e), 1u);
    StepScene(*e);
    EXPECT_STREQ(e->scene.soundPath, "assets\\sounds\\Wind Loop.WAV");
    StepScene(*e); // a stop leaves the last path in place
    EXPECT_STREQ(e->scene.soundPath, "assets\\sounds\\Wind Loop.WAV");
    StepScene(*e);
    EXPECT_STREQ(e->scene.soundPath, "assets\\sounds\\door.wav");
    EXPECT_EQ(e->scene.active, 1u);
}

TEST_F(ScenePlayer, PortalEndsTheSceneAndNeverBrightensAFadeOut) {
    // The level change is already fading when the portal runs, so the request itself
    // changes nothing and what is left is the continuation of the fade the game update
    // makes of the step's request: the transition is raised to the scene's darkness,
    // never lowered.
    struct Case {
        const char* name;
        uint32_t sceneFade;
        TransitionState state;
        int32_t levelBefore, levelAfter;
    };
    const Case cases[] = {
        {"faded to 16, fading out at 1", 16, TransitionState::FadingOut, 1, 16},
        {"faded to 8, fading out at 12", 8, TransitionState::FadingOut, 12, 12},
        {"not faded", 0, TransitionState::FadingOut, 1, 1},
        {"faded, but fading in", 16, TransitionState::FadingIn, 3, 3},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<Engine>();
        std::strcpy(e->world.level.portals[0].destName, "next.dat");
        e->world.level.portalCount = 1;
        SetScript(*e,
                  {Ev(0, OpFade, c.sceneFade, 0), Ev(0, OpCaption, 0), Ev(0, OpPortal, 0),
                   Ev(0, OpCaption, 1), Ev(1, OpEnd)},
                  {"a", "b"});
        ASSERT_EQ(StartScene(*e), 1u);
        // Set after the start and before the step, so that the portal event finds the level change
        // already under way.
        e->world.transitionState = c.state;
        e->world.transitionLevel = c.levelBefore;
        const SceneRequest request = StepScene(*e);
        EXPECT_TRUE(request.enterPortal) << c.name;
        EXPECT_EQ(request.portal, 0u) << c.name;
        EXPECT_EQ(request.fadeReached, c.sceneFade) << c.name;
        // StepScene only reports the portal and the darkness reached; this call acts on them.
        // While fading out the result is the larger of the two levels, so 16 over 1 gives 16 and 8
        // under 12 leaves 12. While fading in the level is left alone.
        EnterScenePortal(*e, request.portal, request.fadeReached);
        EXPECT_EQ(e->scene.active, 0u) << c.name;
        EXPECT_EQ(e->scene.currentTick, 0u) << c.name << ": the portal ends the tick at once";
        // The index stops just past the portal, so the second caption in the same tick was not
        // run.
        EXPECT_EQ(e->scene.nextEvent, 3u) << c.name;
        EXPECT_EQ(e->scene.captionIndex, -1) << c.name;
        EXPECT_EQ(e->scene.sceneFade, 0u) << c.name;
        EXPECT_EQ(e->world.transitionLevel, c.levelAfter) << c.name;
    }
}

TEST_F(ScenePlayer, PortalBeyondTheRecordTableEndsTheSceneWithoutARequest) {
    // Only a script put in place by hand can name slot 16; the loader rejects it.
    SetScript(*e, {Ev(0, OpFade, 9, 0), Ev(0, OpPortal, kMaxPortals), Ev(1, OpEnd)});
    ASSERT_EQ(StartScene(*e), 1u);
    const SceneRequest request = StepScene(*e);
    EXPECT_FALSE(request.enterPortal);
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_EQ(e->world.transitionState, TransitionState::Idle);
}

} // namespace
