// SPDX-License-Identifier: MIT
// Scenes seen through whole frames on the headless backend: level files on disk,
// keys sampled by the frame, the picture as presented and the sound calls the
// platform received. Covers what only the frame order shows: a skip that is bright
// in its own frame, autoplay after a level change, a portal at the end of a scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine_fixture.h"
#include "game/running_level.h"
#include "level_fixture.h"
#include "overlay/font.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

// ---- headless backend --------------------------------------------------------
// Everything this file asks of the headless backend goes through the adapter below:
// a fresh backend (clock 0, no script, no sound call) with its window open and in
// front, keys held in the frame about to run, and the last sound call as the replay
// trace shows it.

namespace backend {

void Reset() {
    headless::Reset();
    EXPECT_TRUE(platform::OpenMainWindow("scene frames", "scene frames", 1280, 960));
}

// The keys are down while the next frame samples the keyboard, and only then.
void Hold(std::initializer_list<platform::Key> keys) {
    uint32_t mask = 0;
    for (platform::Key key : keys) mask |= 1u << static_cast<uint32_t>(key);
    const uint32_t frame = headless::FramesPresented();
    if (mask != 0) headless::AddInput(frame, frame, mask, false);
}

std::string LastSound() {
    return std::string(headless::LastSoundCall());
}

} // namespace backend

namespace {

using platform::Key;

// ---- level files ---------------------------------------------------------------

// The walled room these scenes play in, started in its corner tile (1, 1).
LevelFixture Room() {
    LevelFixture level;
    level.startX = 1;
    level.startY = 1;
    return level;
}

void WriteLevel(const char* name, const LevelFixture& level) {
    EXPECT_EQ(level.Bytes().size(), 1062 + 42 * level.portals.size() + 16 * level.events.size() +
                                        96 * level.messages.size());
    WriteLevelFixture(level, name);
}

// ---- frames --------------------------------------------------------------------

uint64_t Brightness(const Framebuffer& fb) {
    uint64_t sum = 0;
    for (uint32_t p : fb.pixels) sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
    return sum;
}

bool AllBlack(const Framebuffer& fb) {
    for (uint32_t p : fb.pixels) {
        if (p != 0) return false;
    }
    return true;
}

uint32_t Pixel(const Framebuffer& fb, int32_t x, int32_t y) {
    return fb.pixels[y * kScreenWidth + x];
}

// Each test runs in a fresh directory holding assets/ and assets/sounds/, the way
// the program runs from the directory that holds its data.
class SceneFrames : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("assets/sounds");
        backend::Reset();
    }
    void TearDown() override { headless::Reset(); }

    static void Frame(Engine& e, std::initializer_list<Key> keys = {}) {
        backend::Hold(keys);
        RunFrame(e);
    }

    ScopedTempDir dir_;
};

TEST_F(SceneFrames, TabSkipIsBrightInItsOwnFrame) {
    LevelFixture desc = Room();
    desc.startX = 2;
    desc.startY = 2;
    desc.events = {FixtureEvent(0, OpFade, 16, 0), FixtureEvent(0, OpCaption, 0),
                   FixtureEvent(3000, OpEnd)};
    desc.messages = {FixtureMessage("Dark")};
    WriteLevel("fade.dat", desc);

    auto e = StartEngine("fade.dat");
    Frame(*e, {Key::C});
    EXPECT_EQ(e->scene.active, 1u);
    EXPECT_TRUE(AllBlack(e->frame)) << "faded to 16 in the scene's first frame";
    Frame(*e);
    Frame(*e, {Key::C}); // C while a scene runs starts nothing new
    EXPECT_EQ(e->scene.currentTick, 3u);
    EXPECT_TRUE(AllBlack(e->frame));
    Frame(*e, {Key::Tab});
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_EQ(e->scene.sceneFade, 0u);
    const Framebuffer skipped = e->frame;

    // The same level after as many frames without any scene.
    backend::Reset();
    auto ref = StartEngine("fade.dat");
    for (int i = 0; i < 4; ++i) Frame(*ref);
    EXPECT_GT(Brightness(ref->frame), 0u);
    EXPECT_EQ(std::memcmp(skipped.pixels, ref->frame.pixels, sizeof skipped.pixels), 0)
        << "the skip frame shows the plain view and HUD at full brightness";
}

TEST_F(SceneFrames, AutoplayStartsAfterTheFadeInOfAFadedChange) {
    LevelFixture a = Room();
    a.AddPortal(FixturePortal(2, 1, "b.dat", 3, 3, 0, 1));
    WriteLevel("a.dat", a);
    LevelFixture b = Room();
    b.sceneFlags = kSceneAutoplay;
    b.events = {FixtureEvent(0, OpCaption, 0), FixtureEvent(500, OpEnd)};
    b.messages = {FixtureMessage("Arrived")};
    WriteLevel("b.dat", b);

    auto e = StartEngine("a.dat");
    EXPECT_EQ(e->scene.autoplayPending, 0u);
    Frame(*e, {Key::E}); // facing the portal one tile ahead
    EXPECT_EQ(e->world.transitionState, TransitionState::FadingOut);
    for (int f = 1; f <= 30; ++f) {
        Frame(*e);
        EXPECT_EQ(e->scene.active, 0u) << "frame " << f << ": no scene during the change";
        if (f == 13) {
            EXPECT_EQ(e->world.camera.x, 1 * 64 + 32) << "not loaded before frame 14";
        }
        if (f == 14) {
            EXPECT_EQ(e->world.camera.x, 3 * 64 + 32) << "the load happens in frame 14";
            EXPECT_EQ(e->scene.autoplayPending, 1u);
        }
    }
    EXPECT_EQ(e->world.transitionState, TransitionState::Idle);
    EXPECT_EQ(e->scene.autoplayPending, 1u) << "still waiting for the first idle update";
    Frame(*e);
    EXPECT_EQ(e->scene.active, 1u);
    EXPECT_EQ(e->scene.autoplayPending, 0u);
    EXPECT_EQ(e->scene.currentTick, 1u) << "its first tick ran in this frame";
    EXPECT_EQ(e->scene.captionIndex, 0);
}

TEST_F(SceneFrames, FadedPortalGoesOnFromTheSceneFade) {
    LevelFixture a = Room();
    a.sceneFlags = kSceneAutoplay;
    a.AddPortal(FixturePortal(5, 5, "b.dat", 4, 4, 0, 1));
    a.events = {FixtureEvent(0, OpFade, 16, 16), FixtureEvent(16, OpPortal, 0),
                FixtureEvent(16, OpEnd)};
    WriteLevel("a.dat", a);
    WriteLevel("b.dat", Room());

    auto e = StartEngine("a.dat");
    uint64_t last = UINT64_MAX;
    for (int f = 0; f <= 15; ++f) {
        Frame(*e);
        ASSERT_EQ(e->scene.sceneFade, static_cast<uint32_t>(f)) << "frame " << f;
        const uint64_t now = Brightness(e->frame);
        EXPECT_LE(now, last) << "frame " << f << " brightened";
        last = now;
    }
    EXPECT_GT(last, 0u) << "level 15 still shows a little";
    Frame(*e); // frame 16: fade reaches 16, the portal runs and the change loads at once
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_TRUE(AllBlack(e->frame)) << "the change starts from the scene's black";
    EXPECT_EQ(e->world.transitionState, TransitionState::FadingIn);
    EXPECT_EQ(e->world.transitionLevel, 16);
    EXPECT_EQ(e->world.camera.x, 4 * 64 + 32) << "the destination is in place";
    Frame(*e);
    EXPECT_EQ(e->world.transitionLevel, 15);
    EXPECT_GT(Brightness(e->frame), 0u);
}

TEST_F(SceneFrames, ImmediatePortalStartsTheNextSceneInTheNextFrame) {
    LevelFixture a = Room();
    a.sceneFlags = kSceneAutoplay;
    a.AddPortal(FixturePortal(5, 5, "c.dat", 4, 4, 128));
    a.events = {FixtureEvent(0, OpCaption, 0), FixtureEvent(2, OpPortal, 0),
                FixtureEvent(2, OpEnd)};
    a.messages = {FixtureMessage("Leaving")};
    WriteLevel("a.dat", a);
    LevelFixture c = Room();
    c.sceneFlags = kSceneAutoplay;
    c.events = {FixtureEvent(0, OpCaption, 0), FixtureEvent(100, OpEnd)};
    c.messages = {FixtureMessage("Welcome")};
    WriteLevel("c.dat", c);

    auto e = StartEngine("a.dat");
    Frame(*e);
    Frame(*e);
    EXPECT_EQ(e->scene.active, 1u);
    Frame(*e); // tick 2: the portal
    EXPECT_EQ(e->world.transitionState, TransitionState::Idle);
    EXPECT_EQ(e->world.camera.x, 4 * 64 + 32);
    EXPECT_EQ(e->world.camera.angle, 128);
    EXPECT_STREQ(e->world.level.messages[0].text, "Welcome");
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_EQ(e->scene.autoplayPending, 1u);
    Frame(*e);
    EXPECT_EQ(e->scene.active, 1u);
    EXPECT_EQ(e->scene.currentTick, 1u);
    EXPECT_EQ(e->scene.captionIndex, 0);
}

TEST_F(SceneFrames, SceneEndingOnAPortalTileDoesNotFireIt) {
    LevelFixture a = Room();
    a.sceneFlags = kSceneAutoplay;
    a.AddPortal(FixturePortal(3, 1, "b.dat", 4, 4));
    a.events = {FixtureEvent(0, OpMove, 3 * 64 + 32, 1 * 64 + 32, 0), FixtureEvent(1, OpEnd)};
    WriteLevel("a.dat", a);
    WriteLevel("b.dat", Room());

    auto e = StartEngine("a.dat");
    Frame(*e);
    Frame(*e);
    EXPECT_EQ(e->scene.active, 0u);
    EXPECT_EQ(e->world.lastTileIndex, 1 * 32 + 3);
    Frame(*e);
    Frame(*e);
    EXPECT_EQ(e->world.camera.x, 3 * 64 + 32) << "still on the portal, nothing fired";
    EXPECT_EQ(e->world.camera.y, 1 * 64 + 32);

    // Off the tile (11 steps of 3 back along -x) and onto it again: now it fires.
    for (int i = 0; i < 11; ++i) Frame(*e, {Key::S});
    EXPECT_EQ(e->world.camera.x, 191);
    EXPECT_EQ(e->world.lastTileIndex, 1 * 32 + 2);
    Frame(*e, {Key::W});
    EXPECT_EQ(e->world.camera.x, 4 * 64 + 32) << "the portal took the camera to b.dat";
    EXPECT_EQ(e->world.camera.y, 4 * 64 + 32);
}

TEST_F(SceneFrames, SoundCallsReachThePlatform) {
    LevelFixture desc = Room();
    desc.sceneFlags = kSceneAutoplay;
    desc.events = {FixtureEvent(0, OpSound, 0), FixtureEvent(1, OpSound, 1, 0, 0, 1),
                   FixtureEvent(2, OpSound, 0xFFFFFFFFu), FixtureEvent(3, OpSound, 0, 0, 0, 1),
                   FixtureEvent(5, OpEnd)};
    desc.messages = {FixtureMessage("x.wav"), FixtureMessage("Loop.WAV")};
    WriteLevel("sound.dat", desc);

    auto e = StartEngine("sound.dat");
    EXPECT_EQ(backend::LastSound(), "-");
    const char* expected[] = {
        "once:assets\\sounds\\x.wav", "loop:assets\\sounds\\Loop.WAV", "-",
        "loop:assets\\sounds\\x.wav", "loop:assets\\sounds\\x.wav",    "-",
    };
    for (int f = 0; f < 6; ++f) {
        Frame(*e);
        EXPECT_EQ(backend::LastSound(), expected[f]) << "frame " << f;
    }
    EXPECT_EQ(e->scene.active, 0u) << "the scene ended with its sound";

    // A skip stops a looping sound as well.
    ASSERT_EQ(LoadLevel(*e, "sound.dat", kUseStartPose, 0, 0), 1u);
    for (int f = 0; f < 4; ++f) Frame(*e);
    EXPECT_EQ(backend::LastSound(), "loop:assets\\sounds\\x.wav");
    Frame(*e, {Key::Tab});
    EXPECT_EQ(backend::LastSound(), "-");
}

TEST_F(SceneFrames, CaptionInTheRealFontInPlaceOfTheHud) {
    LevelFixture desc = Room();
    desc.sceneFlags = kSceneAutoplay;
    desc.events = {FixtureEvent(0, OpCaption, 0), FixtureEvent(50, OpEnd)};
    // "Привет" in code page 1251, then a Latin line.
    desc.messages = {FixtureMessage("\xCF\xF0\xE8\xE2\xE5\xF2\nWorld")};
    WriteLevel("caption.dat", desc);

    auto e = StartEngine("caption.dat");
    Frame(*e);
    ASSERT_EQ(e->scene.active, 1u);
    struct Line {
        const char* text;
        int32_t x, y;
    };
    const Line lines[] = {{"\xCF\xF0\xE8\xE2\xE5\xF2", 160 - 4 * 6, 160},
                          {"World", 160 - 4 * 5, 170}};
    int32_t ink = 0;
    for (const Line& line : lines) {
        for (int32_t g = 0; line.text[g] != '\0'; ++g) {
            const uint8_t code = static_cast<uint8_t>(line.text[g]);
            for (int32_t r = 0; r < 8; ++r) {
                for (int32_t c = 0; c < 8; ++c) {
                    if ((kBitmapFont[code * 8 + r] >> (7 - c) & 1) == 0) continue;
                    ++ink;
                    EXPECT_EQ(Pixel(e->frame, line.x + 8 * g + c, line.y + r), 0xFFFFFFu)
                        << "glyph " << int{code} << " row " << r << " column " << c;
                }
            }
        }
    }
    EXPECT_GT(ink, 50) << "the font has ink for these letters";
    // The bars hold only the grey hint: no banner, counter, minimap or help bar.
    int32_t foreign = 0;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        if (y >= 52 && y < 188) continue;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const uint32_t p = Pixel(e->frame, x, y);
            foreign += p != 0 && p != 0x808080;
        }
    }
    EXPECT_EQ(foreign, 0);

    // The frame whose update skips the scene has the minimap's frame again.
    Frame(*e, {Key::Tab});
    EXPECT_EQ(Pixel(e->frame, 250, 10), 0xFFD000u);
}

} // namespace
