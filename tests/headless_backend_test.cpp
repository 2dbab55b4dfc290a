// The headless backend's own promises, which tests and taruk-replay build on: the
// key script adds up, the clock moves only by sleeping, sound calls are recorded.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/frame.h"

using platform::Key;

TEST(HeadlessBackend, ScriptLinesForTheSameFrameAddUp) {
    headless::Reset();
    ASSERT_TRUE(platform::OpenMainWindow("c", "t", 1280, 960));
    headless::AddInput(0, 2, headless::KeyBit(Key::W));
    headless::AddInput(1, 1, headless::KeyBit(Key::Left));
    headless::AddInput(2, 2, 0, true);
    static Framebuffer frame;
    const bool w[] = {true, true, true, false};
    const bool left[] = {false, true, false, false};
    const bool front[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(platform::IsKeyDown(Key::W), w[i]) << "frame " << i;
        EXPECT_EQ(platform::IsKeyDown(Key::Left), left[i]) << "frame " << i;
        EXPECT_EQ(platform::IsWindowInFront(), front[i]) << "frame " << i;
        EXPECT_EQ(platform::TickCount(), 0u) << "only sleeping moves the clock";
        platform::Present(frame);
    }
    platform::SleepMs(7);
    EXPECT_EQ(platform::TickCount(), 7u);
    platform::CloseMainWindow();
    EXPECT_FALSE(platform::IsWindowInFront()) << "a closed window is never in front";
    headless::Reset();
}

TEST(HeadlessBackend, RecordsTheLastSoundCallWithTheEnginePath) {
    headless::Reset();
    EXPECT_STREQ(headless::LastSoundCall(), "-");
    platform::PlaySoundFile("assets\\sounds\\door.wav", false);
    EXPECT_STREQ(headless::LastSoundCall(), "once:assets\\sounds\\door.wav");
    platform::PlaySoundFile("assets\\sounds\\Wind Loop.wav", true);
    EXPECT_STREQ(headless::LastSoundCall(), "loop:assets\\sounds\\Wind Loop.wav");
    platform::StopSound();
    EXPECT_STREQ(headless::LastSoundCall(), "-");
}
