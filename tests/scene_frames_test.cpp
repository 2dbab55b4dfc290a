// Scenes seen through whole frames on the headless backend: level files on disk,
// keys sampled by the frame, the picture as presented and the sound calls the
// platform received. Covers what only the frame order shows: a skip that is bright
// in its own frame, autoplay after a level change, a portal at the end of a scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "overlay/font.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/angle_tables.h"
#include "shell/shell.h"
#include "world/level_loader.h"
#include "world/textures.h"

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

struct PortalDesc {
    uint8_t tileX, tileY;
    const char* destName;
    uint16_t destX, destY, destAngle;
    uint8_t fade;
};

struct LevelDesc {
    uint16_t startX = 1, startY = 1, startAngle = 0;
    uint16_t sceneFlags = 0;
    std::vector<PortalDesc> portals; // their tiles become portal tiles
    std::vector<SceneEvent> events;
    std::vector<std::string> messages;
};

SceneEvent Ev(uint16_t tick, uint8_t opcode, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0,
              uint8_t flag = 0) {
    return SceneEvent{tick, opcode, flag, p1, p2, p3};
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A version-4 level file: a walled 32x32 room with an empty inside.
std::vector<uint8_t> LevelBytes(const LevelDesc& desc) {
    std::vector<uint8_t> out;
    for (char c : std::string("TKLV")) out.push_back(static_cast<uint8_t>(c));
    Put16(out, 4);
    Put16(out, 32);
    Put16(out, 32);
    Put16(out, desc.startX);
    Put16(out, desc.startY);
    Put16(out, desc.startAngle);
    Put16(out, 0);        // sprites
    Put32(out, 0x383838); // ceiling
    Put32(out, 0x222222); // floor
    Put16(out, static_cast<uint16_t>(desc.portals.size()));
    Put16(out, static_cast<uint16_t>(desc.events.size()));
    Put16(out, static_cast<uint16_t>(desc.messages.size()));
    Put16(out, desc.sceneFlags);
    Put32(out, 0); // reserved
    EXPECT_EQ(out.size(), 38u);

    uint8_t tiles[kTileCount];
    for (int32_t r = 0; r < kMapSize; ++r) {
        for (int32_t c = 0; c < kMapSize; ++c) {
            const bool edge = r == 0 || c == 0 || r == kMapSize - 1 || c == kMapSize - 1;
            tiles[r * kMapSize + c] = edge ? 1 : TileEmpty;
        }
    }
    for (const PortalDesc& p : desc.portals) tiles[p.tileY * kMapSize + p.tileX] = TilePortal;
    out.insert(out.end(), tiles, tiles + kTileCount);

    for (const PortalDesc& p : desc.portals) {
        out.push_back(p.tileX);
        out.push_back(p.tileY);
        char name[kLevelNameBytes] = {};
        std::strncpy(name, p.destName, sizeof name - 1);
        out.insert(out.end(), name, name + sizeof name);
        Put16(out, p.destX);
        Put16(out, p.destY);
        Put16(out, p.destAngle);
        out.push_back(p.fade);
        out.push_back(0);
    }
    for (const SceneEvent& ev : desc.events) {
        Put16(out, ev.tick);
        out.push_back(ev.opcode);
        out.push_back(ev.flag);
        Put32(out, ev.p1);
        Put32(out, ev.p2);
        Put32(out, ev.p3);
    }
    for (const std::string& m : desc.messages) {
        char text[kMessageBytes] = {};
        std::strncpy(text, m.c_str(), sizeof text - 1);
        out.insert(out.end(), text, text + sizeof text);
    }
    EXPECT_EQ(out.size(), 1062 + 42 * desc.portals.size() + 16 * desc.events.size() +
                              96 * desc.messages.size());
    return out;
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
        char pattern[] = "/tmp/taruk-scene-frames-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "assets" / "sounds");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        backend::Reset();
    }
    void TearDown() override {
        headless::Reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    void WriteLevel(const char* name, const LevelDesc& desc) {
        const std::vector<uint8_t> bytes = LevelBytes(desc);
        std::ofstream(dir_ / "assets" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // A started engine: tables and textures built, the level loaded at its start.
    std::unique_ptr<Engine> Start(const char* level) {
        auto e = std::make_unique<Engine>();
        BuildAngleTables(e->tables);
        GenerateTextures(e->textures);
        EXPECT_EQ(LoadLevel(*e, level, UseStartPose, 0, 0), 1u) << level;
        return e;
    }

    static void Frame(Engine& e, std::initializer_list<Key> keys = {}) {
        backend::Hold(keys);
        RunFrame(e);
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(SceneFrames, TabSkipIsBrightInItsOwnFrame) {
    LevelDesc desc;
    desc.startX = 2;
    desc.startY = 2;
    desc.events = {Ev(0, OpFade, 16, 0), Ev(0, OpCaption, 0), Ev(3000, OpEnd)};
    desc.messages = {"Dark"};
    WriteLevel("fade.dat", desc);

    auto e = Start("fade.dat");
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
    auto ref = Start("fade.dat");
    for (int i = 0; i < 4; ++i) Frame(*ref);
    EXPECT_GT(Brightness(ref->frame), 0u);
    EXPECT_EQ(std::memcmp(skipped.pixels, ref->frame.pixels, sizeof skipped.pixels), 0)
        << "the skip frame shows the plain view and HUD at full brightness";
}

TEST_F(SceneFrames, AutoplayStartsAfterTheFadeInOfAFadedChange) {
    LevelDesc a;
    a.portals = {{2, 1, "b.dat", 3, 3, 0, 1}};
    WriteLevel("a.dat", a);
    LevelDesc b;
    b.sceneFlags = SceneAutoplay;
    b.events = {Ev(0, OpCaption, 0), Ev(500, OpEnd)};
    b.messages = {"Arrived"};
    WriteLevel("b.dat", b);

    auto e = Start("a.dat");
    EXPECT_EQ(e->scene.autoplayPending, 0u);
    Frame(*e, {Key::E}); // facing the portal one tile ahead
    EXPECT_EQ(e->world.transitionState, uint32_t{FadingOut});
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
    EXPECT_EQ(e->world.transitionState, uint32_t{Idle});
    EXPECT_EQ(e->scene.autoplayPending, 1u) << "still waiting for the first idle update";
    Frame(*e);
    EXPECT_EQ(e->scene.active, 1u);
    EXPECT_EQ(e->scene.autoplayPending, 0u);
    EXPECT_EQ(e->scene.currentTick, 1u) << "its first tick ran in this frame";
    EXPECT_EQ(e->scene.captionIndex, 0);
}

TEST_F(SceneFrames, FadedPortalGoesOnFromTheSceneFade) {
    LevelDesc a;
    a.sceneFlags = SceneAutoplay;
    a.portals = {{5, 5, "b.dat", 4, 4, 0, 1}};
    a.events = {Ev(0, OpFade, 16, 16), Ev(16, OpPortal, 0), Ev(16, OpEnd)};
    WriteLevel("a.dat", a);
    WriteLevel("b.dat", LevelDesc{});

    auto e = Start("a.dat");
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
    EXPECT_EQ(e->world.transitionState, uint32_t{FadingIn});
    EXPECT_EQ(e->world.transitionLevel, 16);
    EXPECT_EQ(e->world.camera.x, 4 * 64 + 32) << "the destination is in place";
    Frame(*e);
    EXPECT_EQ(e->world.transitionLevel, 15);
    EXPECT_GT(Brightness(e->frame), 0u);
}

TEST_F(SceneFrames, ImmediatePortalStartsTheNextSceneInTheNextFrame) {
    LevelDesc a;
    a.sceneFlags = SceneAutoplay;
    a.portals = {{5, 5, "c.dat", 4, 4, 128, 0}};
    a.events = {Ev(0, OpCaption, 0), Ev(2, OpPortal, 0), Ev(2, OpEnd)};
    a.messages = {"Leaving"};
    WriteLevel("a.dat", a);
    LevelDesc c;
    c.sceneFlags = SceneAutoplay;
    c.events = {Ev(0, OpCaption, 0), Ev(100, OpEnd)};
    c.messages = {"Welcome"};
    WriteLevel("c.dat", c);

    auto e = Start("a.dat");
    Frame(*e);
    Frame(*e);
    EXPECT_EQ(e->scene.active, 1u);
    Frame(*e); // tick 2: the portal
    EXPECT_EQ(e->world.transitionState, uint32_t{Idle});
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
    LevelDesc a;
    a.sceneFlags = SceneAutoplay;
    a.portals = {{3, 1, "b.dat", 4, 4, 0, 0}};
    a.events = {Ev(0, OpMove, 3 * 64 + 32, 1 * 64 + 32, 0), Ev(1, OpEnd)};
    WriteLevel("a.dat", a);
    WriteLevel("b.dat", LevelDesc{});

    auto e = Start("a.dat");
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
    LevelDesc desc;
    desc.sceneFlags = SceneAutoplay;
    desc.events = {Ev(0, OpSound, 0), Ev(1, OpSound, 1, 0, 0, 1), Ev(2, OpSound, 0xFFFFFFFFu),
                   Ev(3, OpSound, 0, 0, 0, 1), Ev(5, OpEnd)};
    desc.messages = {"x.wav", "Loop.WAV"};
    WriteLevel("sound.dat", desc);

    auto e = Start("sound.dat");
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
    ASSERT_EQ(LoadLevel(*e, "sound.dat", UseStartPose, 0, 0), 1u);
    for (int f = 0; f < 4; ++f) Frame(*e);
    EXPECT_EQ(backend::LastSound(), "loop:assets\\sounds\\x.wav");
    Frame(*e, {Key::Tab});
    EXPECT_EQ(backend::LastSound(), "-");
}

TEST_F(SceneFrames, CaptionInTheRealFontInPlaceOfTheHud) {
    LevelDesc desc;
    desc.sceneFlags = SceneAutoplay;
    desc.events = {Ev(0, OpCaption, 0), Ev(50, OpEnd)};
    // "Привет" in code page 1251, then a Latin line.
    desc.messages = {"\xCF\xF0\xE8\xE2\xE5\xF2\nWorld"};
    WriteLevel("caption.dat", desc);

    auto e = Start("caption.dat");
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
                    if ((BitmapFont[code * 8 + r] >> (7 - c) & 1) == 0) continue;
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
