// SPDX-License-Identifier: MIT
// The headless backend's own promises, which tests and taruk-replay build on: the
// key script adds up, the clock moves only by sleeping, sound calls are recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/frame.h"

using platform::Key;

// The three script lines overlap on purpose. Both ends of a range count: W is down in frames 0 to
// 2, Left joins it in frame 1, and frame 2 loses the focus while W stays down. Frame 3 is covered
// by no line, so it falls back to no keys and a window in front.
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
        // Present ends the frame: the checks above it answer for frame i, and the next pass reads
        // the script for i + 1. It must therefore stay after the checks.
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

// The script is turned into runs of frames once; whatever the ranges (overlapping,
// nested, touching, reaching the last frame number), each frame must see exactly the
// keys of the lines that cover it.
TEST(HeadlessBackend, ScriptRangesGiveEachFrameTheKeysOfTheLinesCoveringIt) {
    static Framebuffer frame;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failing round fails again on every run. The
    // multiplication wraps modulo 2^32, and the shift drops the low bits, which repeat soonest in
    // such a sequence. n must not be zero.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    constexpr uint32_t kFrames = 300;
    for (int round = 0; round < 20; ++round) {
        headless::Reset();
        ASSERT_TRUE(platform::OpenMainWindow("c", "t", 1280, 960));
        struct Line {
            uint32_t first, last, mask;
            bool unfocused;
        };
        std::vector<Line> lines;
        const uint32_t count = 1 + next(round < 10 ? 8 : 60);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t first = next(kFrames);
            // One line in four runs to the largest frame number, where computing last + 1 would
            // wrap to 0. The others cover 1 to 40 frames and may end past kFrames.
            const uint32_t last = next(4) == 0 ? UINT32_MAX : first + next(40);
            // Both draws can name the same key, so a line holds one or two keys. The compiler may
            // run the two calls in either order; OR gives the same mask.
            lines.push_back({first, last,
                             headless::KeyBit(static_cast<Key>(next(16))) |
                                 headless::KeyBit(static_cast<Key>(next(16))),
                             next(5) == 0});
            headless::AddInput(lines.back().first, lines.back().last, lines.back().mask,
                               lines.back().unfocused);
        }
        // The expected state is worked out by brute force, scanning every line for each frame, and
        // so shares nothing with the runs the backend builds. One unfocused line is enough to take
        // the window from the front.
        for (uint32_t f = 0; f < kFrames; ++f) {
            uint32_t mask = 0;
            bool unfocused = false;
            for (const Line& l : lines) {
                if (f < l.first || f > l.last) continue;
                mask |= l.mask;
                unfocused = unfocused || l.unfocused;
            }
            for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
                const bool down = (mask & headless::KeyBit(static_cast<Key>(k))) != 0;
                ASSERT_EQ(platform::IsKeyDown(static_cast<Key>(k)), down)
                    << "round " << round << " frame " << f << " key " << k;
            }
            ASSERT_EQ(platform::IsWindowInFront(), !unfocused)
                << "round " << round << " frame " << f;
            platform::Present(frame);
        }
        platform::CloseMainWindow();
    }
}
