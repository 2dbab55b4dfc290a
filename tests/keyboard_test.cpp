// SPDX-License-Identifier: MIT
// PollKeyboard on the headless backend: held keys, edges and their latches, the
// minimap toggle, the foreground gate, the scene lock-out and Esc.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/engine.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

using platform::Key;

// Combines the bits of the listed keys into one mask. An empty list gives 0, the value the tests
// pass directly for no key held.
uint32_t Keys(std::initializer_list<Key> keys) {
    uint32_t mask = 0;
    for (Key k : keys) mask |= headless::KeyBit(k);
    return mask;
}

// Gives each test its own engine on a freshly reset headless platform. The platform's state is
// global, so it is reset before and after each test, and neither scripted keys nor the frame count
// carry over.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        // A failed fatal assertion in SetUp keeps the test body from running, so no test polls
        // keys without a window.
        ASSERT_TRUE(platform::OpenMainWindow("c", "t", 1280, 960));
        e = std::make_unique<Engine>();
    }
    void TearDown() override { headless::Reset(); }

    // One frame's sample with exactly these keys down; then the frame is presented so
    // that the next sample belongs to the next frame.
    const InputState& Sample(uint32_t keys, bool unfocused = false) {
        // The number of frames presented so far is also the number of the frame about to be
        // sampled. The keys are scripted for that single frame, then polled, and only then is the
        // frame presented. Presenting before polling would move on to a frame with no keys
        // scripted.
        const uint32_t frame = headless::FramesPresented();
        headless::AddInput(frame, frame, keys, unfocused);
        PollKeyboard(*e);
        platform::Present(e->frame);
        // This is a reference to the engine's live input, not a copy. The next sample changes what
        // an earlier result shows, so values must be checked before sampling again.
        return e->input;
    }
    const InputState& SampleUnfocused(uint32_t keys) { return Sample(keys, true); }

    std::unique_ptr<Engine> e;
};

using Flag = bool InputState::*;

// These flags describe keys held in the current sample and have no latch. Tests loop over them to
// show that nothing else was set, so a new held flag has to be added here to be covered.
constexpr Flag kHeldFlags[] = {&InputState::forward,    &InputState::back,
                               &InputState::strafeLeft, &InputState::strafeRight,
                               &InputState::turnLeft,   &InputState::turnRight,
                               &InputState::run};

} // namespace

TEST_F(Keyboard, EachHeldKeySetsItsOwnFlagOnly) {
    struct Case {
        const char* name;
        Key key;
        Flag flag;
    };
    const Case cases[] = {
        {"W", Key::W, &InputState::forward},        {"Up", Key::Up, &InputState::forward},
        {"S", Key::S, &InputState::back},           {"Down", Key::Down, &InputState::back},
        {"A", Key::A, &InputState::strafeLeft},     {"D", Key::D, &InputState::strafeRight},
        {"Left", Key::Left, &InputState::turnLeft}, {"Right", Key::Right, &InputState::turnRight},
        {"Shift", Key::Shift, &InputState::run},
    };
    for (const Case& c : cases) {
        const InputState& in = Sample(Keys({c.key}));
        // Every held flag is compared, not only the expected one, so a key that also sets a second
        // flag fails.
        for (Flag f : kHeldFlags) {
            EXPECT_EQ(in.*f, f == c.flag ? 1 : 0) << c.name;
        }
        EXPECT_EQ(in.usePressed, 0) << c.name;
        // Held flags are rebuilt by every sample.
        const InputState& after = Sample(0);
        EXPECT_EQ(after.*c.flag, 0) << c.name << " released";
    }
}

// Sampling does not cancel opposite directions; both flags reach whatever reads the input.
TEST_F(Keyboard, OppositeKeysTogetherSetBothFlags) {
    const InputState& in = Sample(Keys({Key::W, Key::S, Key::A, Key::D}));
    EXPECT_EQ(in.forward, 1);
    EXPECT_EQ(in.back, 1);
    EXPECT_EQ(in.strafeLeft, 1);
    EXPECT_EQ(in.strafeRight, 1);
}

// The edge flag is set in the first frame of a press only, while the latch stays set as long as
// the key is down. The latch is what tells a held key from a new press, and releasing the key
// clears it.
TEST_F(Keyboard, EdgeKeysFireOncePerPress) {
    struct Case {
        const char* name;
        Key key;
        Flag edge;
        Flag latch;
    };
    const Case cases[] = {
        {"E", Key::E, &InputState::usePressed, &InputState::useLatch},
        {"Space", Key::Space, &InputState::usePressed, &InputState::useLatch},
        {"F12", Key::F12, &InputState::screenshotRequested, &InputState::screenshotLatch},
        {"C", Key::C, &InputState::sceneRequested, &InputState::sceneLatch},
        {"Tab", Key::Tab, &InputState::skipRequested, &InputState::skipLatch},
    };
    for (const Case& c : cases) {
        const uint32_t k = Keys({c.key});
        EXPECT_EQ(Sample(k).*c.edge, 1) << c.name << " first frame held";
        EXPECT_EQ(e->input.*c.latch, 1) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Sample(k).*c.edge, 0) << c.name << " still held";
        EXPECT_EQ(Sample(0).*c.edge, 0) << c.name << " released";
        EXPECT_EQ(e->input.*c.latch, 0) << c.name << " latch after release";
        EXPECT_EQ(Sample(k).*c.edge, 1) << c.name << " pressed again";
        // Releases the key before the next case. E and Space share a latch, so with E's latch
        // still set the first frame of Space would show no edge.
        Sample(0);
    }
}

// The latch clears only when both keys are up. Going from E to both and then to Space alone is
// therefore one press, and Space fires again only after a sample with neither down.
TEST_F(Keyboard, EAndSpaceShareOneLatch) {
    EXPECT_EQ(Sample(Keys({Key::E})).usePressed, 1);
    EXPECT_EQ(Sample(Keys({Key::E, Key::Space})).usePressed, 0);
    EXPECT_EQ(Sample(Keys({Key::Space})).usePressed, 0) << "still one key of the pair down";
    EXPECT_EQ(Sample(0).usePressed, 0);
    EXPECT_EQ(Sample(Keys({Key::Space})).usePressed, 1);
}

TEST_F(Keyboard, HoldingMTogglesTheMinimapOnce) {
    EXPECT_EQ(e->input.minimapVisible, 1);
    // Only the first of the four frames flips the setting, from 1 to 0. The other three find the
    // latch set and leave it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Sample(Keys({Key::M})).minimapVisible, 0) << i;
    EXPECT_EQ(Sample(0).minimapVisible, 0);
    EXPECT_EQ(Sample(Keys({Key::M})).minimapVisible, 1);
}

// A tap that goes down and up between two samples is the key pressed in the next sampled
// frame, and only in that one: edges fire once, held flags last that frame, and a tap
// behind another window counts for nothing.
TEST_F(Keyboard, ATapBetweenTwoSamplesIsOnePressedFrame) {
    // The sample after the tap holds no key, so whatever it reports can only come from the tap.
    auto tapThenSample = [&](Key key, bool unfocused = false) -> const InputState& {
        headless::AddTap(headless::FramesPresented(), Keys({key}));
        return Sample(0, unfocused);
    };
    Sample(0);
    EXPECT_EQ(tapThenSample(Key::M).minimapVisible, 0) << "the tap toggles the minimap";
    EXPECT_EQ(Sample(0).minimapVisible, 0) << "once";
    EXPECT_EQ(e->input.minimapLatch, 0) << "the next sample sees the key up";
    EXPECT_EQ(tapThenSample(Key::M).minimapVisible, 1) << "a second tap toggles it back";

    EXPECT_EQ(tapThenSample(Key::W).forward, 1) << "a movement key held for the frame";
    EXPECT_EQ(Sample(0).forward, 0);
    EXPECT_EQ(tapThenSample(Key::E).usePressed, 1);
    EXPECT_EQ(Sample(0).usePressed, 0);

    // The tap is dropped, not saved up: the setting is still 1 here and in the focused frame that
    // follows.
    EXPECT_EQ(tapThenSample(Key::M, true).minimapVisible, 1) << "no tap behind another window";
    EXPECT_EQ(Sample(0).minimapVisible, 1) << "nor in the frame after it";

    Sample(Keys({Key::E})); // held: its press has been counted
    // The latch is already set by the held key, so the tap finds no new press to count.
    headless::AddTap(headless::FramesPresented(), Keys({Key::E}));
    EXPECT_EQ(Sample(Keys({Key::E})).usePressed, 0) << "a tap under a held key adds no press";
}

TEST_F(Keyboard, AnotherWindowInFrontSeesNothingAndClearsLatches) {
    // M flips the minimap from 1 to 0 here. That makes the later checks meaningful: 0 while
    // unfocused shows the setting was kept, and 1 afterwards shows a second toggle.
    Sample(Keys({Key::E, Key::M, Key::F12, Key::C, Key::Tab})); // every latch set, map hidden
    const uint32_t all =
        Keys({Key::W, Key::Up, Key::S, Key::Down, Key::A, Key::D, Key::Left, Key::Right, Key::E,
              Key::Space, Key::Shift, Key::M, Key::F12, Key::C, Key::Tab, Key::Esc});
    const InputState& in = SampleUnfocused(all);
    for (Flag f : kHeldFlags) EXPECT_EQ(in.*f, 0);
    EXPECT_EQ(in.usePressed, 0);
    EXPECT_EQ(in.screenshotRequested, 0);
    EXPECT_EQ(in.sceneRequested, 0);
    EXPECT_EQ(in.skipRequested, 0);
    EXPECT_EQ(in.useLatch, 0);
    EXPECT_EQ(in.minimapLatch, 0);
    EXPECT_EQ(in.screenshotLatch, 0);
    EXPECT_EQ(in.sceneLatch, 0);
    EXPECT_EQ(in.skipLatch, 0);
    EXPECT_EQ(in.minimapVisible, 0) << "the minimap setting is kept";
    EXPECT_EQ(e->shell.running, 1u) << "Esc is not seen";

    // Keys still held when the window is back in front fire their edges again.
    const InputState& back = Sample(Keys({Key::E, Key::M, Key::F12, Key::C, Key::Tab}));
    EXPECT_EQ(back.usePressed, 1);
    // Losing focus cleared the latch of M, so the key still being down counts as a new press and
    // flips the setting from 0 back to 1.
    EXPECT_EQ(back.minimapVisible, 1);
    EXPECT_EQ(back.screenshotRequested, 1);
    EXPECT_EQ(back.sceneRequested, 1);
    EXPECT_EQ(back.skipRequested, 1);
}

TEST_F(Keyboard, RunningSceneLocksOutMovementButNotTheOtherKeys) {
    // The flag is set directly, with no scene script loaded, because the sampling tested here
    // depends on whether a scene is active.
    e->scene.active = 1;
    const InputState& in = Sample(Keys({Key::W, Key::S, Key::A, Key::D, Key::Left, Key::Right,
                                        Key::Shift, Key::E, Key::M, Key::F12, Key::Tab, Key::C}));
    for (Flag f : kHeldFlags) EXPECT_EQ(in.*f, 0);
    EXPECT_EQ(in.usePressed, 0);
    EXPECT_EQ(in.useLatch, 1) << "the latch follows the key during a scene";
    EXPECT_EQ(in.minimapVisible, 0);
    EXPECT_EQ(in.screenshotRequested, 1);
    EXPECT_EQ(in.skipRequested, 1);
    EXPECT_EQ(in.sceneRequested, 1);

    // E held past the end of the scene does not fire a use.
    e->scene.active = 0;
    const InputState& after = Sample(Keys({Key::E, Key::W}));
    // The latch was set while the scene ran, so E is not a new press. Movement has no latch, and W
    // therefore works in the very first frame after the scene.
    EXPECT_EQ(after.usePressed, 0);
    EXPECT_EQ(after.forward, 1);
}

// Esc clears the shell's running flag, which starts at 1. The unfocused sample comes first because
// nothing in this test would set the flag again.
TEST_F(Keyboard, EscEndsTheRunOnlyWithTheWindowInFront) {
    SampleUnfocused(Keys({Key::Esc}));
    EXPECT_EQ(e->shell.running, 1u);
    Sample(Keys({Key::Esc}));
    EXPECT_EQ(e->shell.running, 0u);
}

// Esc is exempt from the lock-out that silences movement and use during a scene.
TEST_F(Keyboard, EscDuringASceneStillEndsTheRun) {
    e->scene.active = 1;
    Sample(Keys({Key::Esc}));
    EXPECT_EQ(e->shell.running, 0u);
}
