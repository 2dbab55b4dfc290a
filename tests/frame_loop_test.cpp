// SPDX-License-Identifier: MIT
// The start order, the paced frame loop and RunFrame on the headless backend: frame
// timing, the fps counter, what a frame leaves behind, and how a run ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "level_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

using platform::Key;

// Runs each test in a fresh empty directory: the startup level and the screenshot are
// relative to the working directory.
class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        e = std::make_unique<Engine>();
    }
    void TearDown() override { headless::Reset(); }

    std::unique_ptr<Engine> e;

private:
    ScopedTempDir dir_;
};

struct PresentRecord {
    uint32_t tick;
    uint32_t fps;
    uint8_t forward;
    uint8_t run;
    uint8_t screenshotRequested;
    uint8_t minimapVisible;
    int32_t loadErrorFrames;
};

} // namespace

TEST_F(FrameLoop, FramesStartEvery16MsOnTheVirtualClock) {
    std::vector<uint32_t> ticks;
    headless::SetPresentHook(
        [&](const Framebuffer&, uint32_t) { ticks.push_back(headless::Clock()); });
    headless::SetClock(12345); // whatever came before, the window opens at tick 0
    headless::SetFrameLimit(5);

    EXPECT_EQ(Main(*e), 0);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{16, 32, 48, 64, 80}));
    EXPECT_EQ(headless::SleepCalls(), 80u) << "one sleep per idle millisecond";
    EXPECT_EQ(headless::Clock(), headless::SleepCalls()) << "every sleep is 1 ms";
    EXPECT_FALSE(headless::WindowOpen()) << "shutdown closes the window";
    EXPECT_FALSE(headless::TimerPeriodActive()) << "shutdown ends the timer period";
}

TEST_F(FrameLoop, TickDifferenceIsSignedAndWrapsAround) {
    ASSERT_TRUE(CreateMainWindow(*e));
    EXPECT_EQ(e->shell.lastFrameTick, 0u);
    EXPECT_EQ(e->shell.fpsWindowStart, 0u);

    std::vector<uint32_t> ticks;
    headless::SetPresentHook(
        [&](const Framebuffer&, uint32_t) { ticks.push_back(headless::Clock()); });

    // Just before the 32-bit tick wraps: the frames after it still come 16 ms apart.
    headless::SetClock(0xFFFFFFF8u);
    e->shell.lastFrameTick = 0xFFFFFFF8u;
    headless::SetFrameLimit(2);
    RunFrameLoop(*e);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0x8u, 0x18u}));

    // A last frame tick ahead of the clock reads as "not yet", not as a huge interval.
    ticks.clear();
    headless::SetClock(1000);
    e->shell.lastFrameTick = 1100;
    e->shell.running = 1; // the close that ended the first loop cleared it
    headless::SetFrameLimit(3);
    RunFrameLoop(*e);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{1116u}));
    Shutdown(*e);
}

TEST_F(FrameLoop, FpsReads60UntilTheFirstSecondIsCounted) {
    std::vector<PresentRecord> seen;
    headless::SetPresentHook([&](const Framebuffer&, uint32_t) {
        seen.push_back({headless::Clock(), e->shell.fps, 0, 0, 0, 0, 0});
    });
    headless::SetFrameLimit(130);
    ASSERT_EQ(Main(*e), 0);
    ASSERT_EQ(seen.size(), 130u);

    // Frames at ticks 16..1008: the 63rd, at 1008, closes the first window of 1000 ms.
    for (size_t i = 0; i <= 62; ++i) EXPECT_EQ(seen[i].fps, 60u) << "frame " << i;
    for (size_t i = 63; i < seen.size(); ++i) EXPECT_EQ(seen[i].fps, 63u) << "frame " << i;
    EXPECT_EQ(seen[62].tick, 1008u);
    // The second window starts at 1008 and closes at the frame at 2016.
    EXPECT_EQ(e->shell.fpsWindowStart, 2016u);
    EXPECT_EQ(e->shell.framesCounted, 130u - 63u - 63u);
}

TEST_F(FrameLoop, RunFrameClearsTheOneFrameFlagsAfterPresenting) {
    std::vector<PresentRecord> seen;
    headless::SetPresentHook([&](const Framebuffer&, uint32_t) {
        const InputState& in = e->input;
        seen.push_back({headless::Clock(), e->shell.fps, in.forward, in.run, in.screenshotRequested,
                        in.minimapVisible, e->world.loadErrorFrames});
    });
    headless::AddInput(0, 0,
                       headless::KeyBit(Key::W) | headless::KeyBit(Key::Shift) |
                           headless::KeyBit(Key::F12) | headless::KeyBit(Key::M));
    e->world.loadErrorFrames = 2;
    ASSERT_TRUE(CreateMainWindow(*e));
    e->world.loadErrorFrames = 2;
    headless::SetFrameLimit(1);
    RunFrameLoop(*e);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].forward, 1) << "sampled before the frame is presented";
    EXPECT_EQ(seen[0].run, 1);
    EXPECT_EQ(seen[0].minimapVisible, 0);
    EXPECT_EQ(seen[0].screenshotRequested, 0) << "the request is consumed before presenting";
    EXPECT_EQ(seen[0].loadErrorFrames, 1) << "counted down first thing in the frame";

    const InputState& in = e->input;
    EXPECT_EQ(in.forward, 0) << "per-frame flags read 0 between frames";
    EXPECT_EQ(in.back | in.strafeLeft | in.strafeRight | in.turnLeft | in.turnRight | in.usePressed,
              0);
    EXPECT_EQ(in.run, 1) << "run is left for the next sample to clear";
    EXPECT_EQ(in.screenshotLatch, 1);

    RunFrame(*e);
    RunFrame(*e);
    EXPECT_EQ(e->world.loadErrorFrames, 0) << "the countdown stops at 0";
    Shutdown(*e);
}

TEST_F(FrameLoop, EscEndsTheRunAfterItsFrameIsPresented) {
    headless::AddInput(3, 3, headless::KeyBit(Key::Esc));
    EXPECT_EQ(Main(*e), 0);
    EXPECT_EQ(headless::FramesPresented(), 4u) << "frame 3 is still presented, no frame after";
    EXPECT_EQ(e->shell.running, 0u);
    EXPECT_FALSE(headless::WindowOpen());
}

TEST_F(FrameLoop, AClosedWindowEndsTheRunBeforeTheNextFrame) {
    headless::SetPresentHook([](const Framebuffer&, uint32_t frame) {
        if (frame == 1) headless::RequestClose();
    });
    EXPECT_EQ(Main(*e), 0);
    EXPECT_EQ(headless::FramesPresented(), 2u);
    EXPECT_EQ(e->shell.running, 0u);
}

TEST_F(FrameLoop, ShutdownStopsTheSceneAndItsSound) {
    headless::SetFrameLimit(2);
    headless::SetPresentHook([&](const Framebuffer&, uint32_t frame) {
        if (frame != 1) return;
        e->scene.active = 1;
        platform::PlaySoundFile("assets\\sounds\\wind.wav", true);
    });
    EXPECT_EQ(Main(*e), 0);
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_STREQ(headless::LastSoundCall(), "-");
}

TEST_F(FrameLoop, NoWindowMeansOneLineOnStandardErrorAndExitCode1) {
    headless::SetWindowUnavailable(true);
    testing::internal::CaptureStderr();
    const int32_t code = Main(*e);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "exactly one line: " << err;
    EXPECT_EQ(headless::FramesPresented(), 0u);
    EXPECT_FALSE(headless::TimerPeriodActive()) << "the timer period is given back";
}
