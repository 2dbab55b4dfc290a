// SPDX-License-Identifier: MIT
// Doors, portals and level changes seen through whole frames: level files that link to
// each other are written into a scratch assets/ directory, and frames run either
// in-process through RunFrame or, where keys must be held, through taruk-replay with a
// key script, its trace and its dumped frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "built_programs.h"
#include "engine/engine.h"
#include "engine/fixed.h"
#include "engine_fixture.h"
#include "game/level_change.h"
#include "game/running_level.h"
#include "level_fixture.h"
#include "overlay/draw.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "world/level_loader.h"

namespace {

// --- level files --------------------------------------------------------------------

// A version-2 level: walls round the edge, empty inside, no sprites and no scene.
LevelFixture Room(uint32_t ceilingColour) {
    LevelFixture level;
    level.version = 2;
    level.ceilingColour = ceilingColour;
    level.floorColour = 0x202020;
    return level;
}

void WriteLevel(const std::string& name, const LevelFixture& level) {
    ASSERT_EQ(level.Bytes().size(), 1062u + 42u * level.portals.size());
    WriteLevelFixture(level, name);
}

// --- pictures -----------------------------------------------------------------------

using Picture = std::vector<uint32_t>;

Picture Copy(const Framebuffer& f) {
    return Picture(f.pixels, f.pixels + kScreenPixels);
}

// The transition's darkening at `level`, channel by channel.
uint32_t Darkened(uint32_t p, int32_t level) {
    const uint32_t k = static_cast<uint32_t>(16 - level);
    return ((((p >> 16) & 0xFFu) * k >> 4) << 16) | ((((p >> 8) & 0xFFu) * k >> 4) << 8) |
           ((p & 0xFFu) * k >> 4);
}

// Index of the first pixel of `shown` that is not `clean` darkened to `level`, or -1.
int32_t FirstNotDarkened(const Picture& shown, const Picture& clean, int32_t level) {
    for (int32_t i = 0; i < kScreenPixels; ++i) {
        if (shown[i] != Darkened(clean[i], level)) return i;
    }
    return -1;
}

// The pixels a line of HUD text covers.
std::vector<int32_t> TextPixels(int32_t x, int32_t y, const char* text) {
    auto scratch = std::make_unique<Framebuffer>();
    DrawText(*scratch, x, y, text, 0xFFFFFF);
    std::vector<int32_t> set;
    for (int32_t i = 0; i < kScreenPixels; ++i) {
        if (scratch->pixels[i] != 0) set.push_back(i);
    }
    return set;
}

bool Shows(const Picture& p, const std::vector<int32_t>& text, uint32_t colour) {
    if (text.empty()) return false;
    for (int32_t i : text) {
        if (p[i] != colour) return false;
    }
    return true;
}

constexpr uint32_t kDoorColour = 0xFFFF00;
constexpr uint32_t kPortalColour = 0x00FFFF;
constexpr uint32_t kErrorColour = 0xFF0000;
constexpr int32_t kSkyPixel = 5 * kScreenWidth + 5; // top left, above any distant wall

// --- scratch directory and taruk-replay ------------------------------------------------

class LevelChangeFrames : public ::testing::Test {
protected:
    // An engine as the program prepares it, with `name` loaded at its start pose.
    static std::unique_ptr<Engine> Boot(const char* name) {
        auto e = StartEngine(name);
        // The counter then shows the same 60 in every frame of a test.
        e->shell.fpsWindowStart = platform::TickCount();
        return e;
    }

    using TraceLine = std::map<std::string, std::string>;
    struct ReplayRun {
        int status = -1;
        std::vector<TraceLine> trace;
    };

    // Runs taruk-replay here with a key script; dumped frames land in this directory.
    static ReplayRun Replay(const char* level, int32_t frames, const std::string& script,
                            const std::string& dump) {
        ReplayRun run;
        const std::string tool = BuiltProgram("taruk-replay");
        std::ofstream("keys.txt") << script;
        std::string command = "'" + tool + "' --frames " + std::to_string(frames) +
                              " --input keys.txt --trace trace.txt";
        if (!dump.empty()) command += " --dump " + dump;
        command += std::string(" ") + level + " >replay.log 2>&1";
        std::filesystem::remove("trace.txt");
        run.status = std::system(command.c_str());
        std::ifstream trace("trace.txt");
        std::string line;
        while (std::getline(trace, line)) {
            TraceLine fields;
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                const size_t eq = word.find('=');
                if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
            }
            run.trace.push_back(fields);
        }
        EXPECT_EQ(run.status, 0) << "taruk-replay failed: " << command;
        EXPECT_EQ(run.trace.size(), static_cast<size_t>(frames)) << "trace lines";
        return run;
    }

    // A screenshot-format file read back as pixels; empty when it is not one.
    static Picture ReadBmp(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(f)),
                                      std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.size(), 307254u) << path;
        if (bytes.size() != 307254u || bytes[0] != 'B' || bytes[1] != 'M') return {};
        Picture p(kScreenPixels);
        for (int32_t i = 0; i < kScreenPixels; ++i) {
            p[i] = fx::LoadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 54 + 4 * i);
        }
        return p;
    }
    static Picture Dumped(int32_t frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.bmp", frame);
        return ReadBmp(name);
    }

    static int64_t Number(const TraceLine& line, const char* key) {
        const auto it = line.find(key);
        return it == line.end() ? INT64_MIN : std::strtoll(it->second.c_str(), nullptr, 10);
    }
    static std::string Text(const TraceLine& line, const char* key) {
        const auto it = line.find(key);
        return it == line.end() ? "(missing)" : it->second;
    }

private:
    ScopedTempDir dir_; // each test's working directory, its levels in assets/
};

// Three levels used throughout: the faded and immediate changes go from "here" to
// "there", whose arrival tile (5, 5) is itself a portal on to "beyond".
constexpr uint32_t kHereSky = 0x102030, kThereSky = 0x405060, kBeyondSky = 0x708090;

void WriteThereAndBeyond() {
    LevelFixture there = Room(kThereSky);
    there.AddPortal(FixturePortal(5, 5, "beyond.dat", 2, 2));
    WriteLevel("there.dat", there);
    WriteLevel("beyond.dat", Room(kBeyondSky));
}

// --- in-process frames ----------------------------------------------------------------

TEST_F(LevelChangeFrames, FadedChangeDarkensLoadsOnBlackAndBrightensOnTheNewLevel) {
    WriteLevel("here.dat", Room(kHereSky));
    WriteLevel("there.dat", Room(kThereSky));
    WriteLevel("elsewhere.dat", Room(0x0A0B0C));
    auto e = Boot("here.dat");
    ASSERT_EQ(e->world.level.ceilingColour, kHereSky);

    RunFrame(*e);
    const Picture here = Copy(e->frame);
    ASSERT_EQ(here[kSkyPixel], kHereSky);

    // Requested between frames, as the update of the frame before would.
    RequestLevelChange(*e, "there.dat", 5, 5, 128, 1);
    std::vector<Picture> shown;
    for (int32_t f = 0; f <= 31; ++f) {
        if (f == 5 || f == 20) {
            // Requests while the change runs are ignored, immediate or faded.
            RequestLevelChange(*e, "elsewhere.dat", 7, 7, 0, 0);
            RequestLevelChange(*e, "elsewhere.dat", 7, 7, 0, 1);
        }
        RunFrame(*e);
        shown.push_back(Copy(e->frame));
        const TransitionState state =
            f <= 13 ? TransitionState::FadingOut
                    : (f <= 29 ? TransitionState::FadingIn : TransitionState::Idle);
        const int32_t level = f <= 13 ? f + 2 : (f <= 29 ? 30 - f : 0);
        EXPECT_EQ(e->world.transitionState, state) << "frame " << f;
        EXPECT_EQ(e->world.transitionLevel, level) << "frame " << f;
        EXPECT_EQ(e->world.level.ceilingColour, f < 14 ? kHereSky : kThereSky) << "frame " << f;
        EXPECT_EQ(e->world.camera.x, f < 14 ? 160 : 352) << "frame " << f;
        EXPECT_EQ(e->world.loadErrorFrames, 0) << "frame " << f;
    }
    EXPECT_EQ(e->world.camera.y, 352);
    EXPECT_EQ(e->world.camera.angle, 128);

    const Picture& there31 = shown[31];
    EXPECT_EQ(there31[kSkyPixel], kThereSky);
    for (int32_t f = 0; f <= 13; ++f) {
        EXPECT_EQ(FirstNotDarkened(shown[f], here, f + 2), -1) << "fade-out frame " << f;
    }
    EXPECT_EQ(FirstNotDarkened(shown[14], there31, 16), -1) << "the black frame";
    for (int32_t f = 15; f <= 29; ++f) {
        EXPECT_EQ(FirstNotDarkened(shown[f], there31, 30 - f), -1) << "fade-in frame " << f;
    }
    EXPECT_TRUE(shown[30] == there31) << "the first undarkened frame";
}

TEST_F(LevelChangeFrames, FailedDestinationKeepsTheLevelAndShowsTheMessage) {
    LevelFixture here = Room(kHereSky);
    here.AddPortal(FixturePortal(2, 5, "missing.dat", 3, 3), TileEmpty);
    here.AddPortal(FixturePortal(2, 7, "missing.dat", 3, 3, 0, 1), TileEmpty);
    WriteLevel("here.dat", here);
    const std::vector<int32_t> message = TextPixels(44, 164, "Cannot load destination level");
    ASSERT_FALSE(message.empty());

    struct Case {
        const char* name;
        int32_t row;        // of the portal the camera is put on
        int32_t failFrame;  // the frame whose step leaves the countdown at 180
        int32_t firstShown; // frames whose HUD draws the message
        int32_t lastShown;
    } cases[] = {
        {"immediate", 5, 0, 0, 179},
        {"faded", 7, 14, 15, 193},
    };
    for (const Case& c : cases) {
        auto e = Boot("here.dat");
        // Put on the portal's tile between frames: the next update sees it entered.
        e->world.camera.x = 160;
        e->world.camera.y = c.row * 64 + 32;
        for (int32_t f = 0; f <= 200; ++f) {
            RunFrame(*e);
            const Picture p = Copy(e->frame);
            const int32_t left = f < c.failFrame ? 0 : 180 - (f - c.failFrame);
            ASSERT_EQ(e->world.loadErrorFrames, left < 0 ? 0 : left) << c.name << " frame " << f;
            const int32_t dark = e->world.transitionLevel;
            const uint32_t red = dark == 0 ? kErrorColour : Darkened(kErrorColour, dark);
            const bool shown = f >= c.firstShown && f <= c.lastShown;
            if (dark < 16) {
                EXPECT_EQ(Shows(p, message, red), shown) << c.name << " frame " << f;
            }
            if (f == 40) {
                EXPECT_EQ(p[kSkyPixel], kHereSky) << c.name << ": faded back to it";
            }
        }
        EXPECT_EQ(e->world.transitionState, (TransitionState::Idle)) << c.name;
        EXPECT_EQ(e->world.level.ceilingColour, kHereSky) << c.name;
        EXPECT_EQ(e->world.camera.x, 160) << c.name;
        EXPECT_EQ(e->world.camera.y, c.row * 64 + 32) << c.name;
        EXPECT_EQ(e->world.lastTileIndex, c.row * 32 + 2) << c.name;
    }
}

TEST_F(LevelChangeFrames, HudPromptsForTheTileInFront) {
    LevelFixture p = Room(kHereSky);
    p.SetTile(3, 2, TileDoorClosed);
    p.AddPortal(FixturePortal(3, 4, "elsewhere.dat", 1, 1), TileDoorOpen);
    p.AddPortal(FixturePortal(3, 6, "elsewhere.dat", 1, 1));
    p.AddPortal(FixturePortal(3, 8, "elsewhere.dat", 1, 1), TileEmpty);
    WriteLevel("prompts.dat", p);
    const std::vector<int32_t> door = TextPixels(128, 150, "[E] - Door");
    const std::vector<int32_t> portal = TextPixels(110, 150, "[E] - Enter Portal");
    ASSERT_FALSE(door.empty());
    ASSERT_FALSE(portal.empty());

    struct Case {
        const char* name;
        uint32_t row;
        FacingPromptKind prompt;
    } cases[] = {
        {"closed door", 2, FacingPromptKind::Door},
        {"open door with a portal record", 4, FacingPromptKind::Door},
        {"portal tile", 6, FacingPromptKind::Portal},
        {"portal record on an empty tile", 8, FacingPromptKind::Portal},
        {"nothing in front", 10, FacingPromptKind::None},
    };
    auto e = Boot("prompts.dat");
    for (const Case& c : cases) {
        ASSERT_EQ(LoadLevel(*e, "prompts.dat", 2, c.row, 0), 1u) << c.name;
        RunFrame(*e);
        const Picture shown = Copy(e->frame);
        EXPECT_EQ(Shows(shown, door, kDoorColour), c.prompt == FacingPromptKind::Door) << c.name;
        EXPECT_EQ(Shows(shown, portal, kPortalColour), c.prompt == FacingPromptKind::Portal)
            << c.name;
        EXPECT_EQ(e->world.transitionState, (TransitionState::Idle)) << c.name;
    }
}

TEST_F(LevelChangeFrames, ArrivingOnAPortalTileFiresNothing) {
    WriteThereAndBeyond();
    auto e = Boot("there.dat");
    ASSERT_EQ(LoadLevel(*e, "there.dat", 5, 5, 128), 1u);
    for (int32_t f = 0; f < 20; ++f) RunFrame(*e);
    EXPECT_EQ(e->world.level.ceilingColour, kThereSky);
    EXPECT_EQ(e->world.lastTileIndex, 5 * 32 + 5);
    EXPECT_EQ(e->world.transitionState, (TransitionState::Idle));
    EXPECT_EQ(e->world.loadErrorFrames, 0);
}

// --- frames with keys, through taruk-replay ----------------------------------------------

// The frames below are replayed by taruk-replay through a POSIX shell; the Windows
// script replays such scripts with taruk-replay.exe.
#ifndef _WIN32
TEST_F(LevelChangeFrames, ImmediatePortalThenMovementInTheSameFrame) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk-replay"));
    LevelFixture here = Room(kHereSky);
    here.AddPortal(FixturePortal(3, 2, "there.dat", 5, 5));
    WriteLevel("here.dat", here);
    WriteLevel("there.dat", Room(kThereSky)); // (5, 5) and (6, 5) empty

    const ReplayRun run = Replay("here.dat", 2, "0 E+W\n", "");
    ASSERT_EQ(run.trace.size(), 2u);
    // Arrival at the centre of (5, 5), then the held W walks 3 units in the new level.
    EXPECT_EQ(Text(run.trace[0], "ceiling"), "405060");
    EXPECT_EQ(Number(run.trace[0], "x"), 355);
    EXPECT_EQ(Number(run.trace[0], "y"), 352);
    EXPECT_EQ(Number(run.trace[0], "transition"), 0);
    EXPECT_EQ(Number(run.trace[0], "loaderror"), 0);
    EXPECT_EQ(Number(run.trace[1], "x"), 355);
}

TEST_F(LevelChangeFrames, WalkingOntoPortalsStandingStillAndSteppingBackOn) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk-replay"));
    LevelFixture here = Room(kHereSky);
    here.AddPortal(FixturePortal(3, 2, "there.dat", 5, 5), TileEmpty); // nothing marks it
    WriteLevel("here.dat", here);
    WriteThereAndBeyond();

    // Walk into (3, 2); stand on the arrival portal; walk off it; step back on.
    const ReplayRun run = Replay("here.dat", 40, "0-10 W\n21-31 W\n34 S\n", "");
    ASSERT_EQ(run.trace.size(), 40u);
    for (int32_t f = 0; f < 10; ++f) {
        EXPECT_EQ(Text(run.trace[f], "ceiling"), "102030") << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "x"), 160 + 3 * (f + 1)) << "frame " << f;
    }
    for (int32_t f = 10; f <= 20; ++f) {
        EXPECT_EQ(Text(run.trace[f], "ceiling"), "405060") << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "x"), 352) << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "y"), 352) << "frame " << f;
    }
    for (int32_t f = 21; f <= 33; ++f) {
        EXPECT_EQ(Text(run.trace[f], "ceiling"), "405060") << "frame " << f;
    }
    EXPECT_EQ(Number(run.trace[33], "x"), 385); // on (6, 5)
    for (int32_t f = 34; f < 40; ++f) {
        EXPECT_EQ(Text(run.trace[f], "ceiling"), "708090") << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "x"), 160) << "frame " << f;
    }
}

TEST_F(LevelChangeFrames, PortalOnAnOpenDoorFiresWhenEnteredButUseClosesTheDoor) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk-replay"));
    LevelFixture door = Room(kHereSky);
    door.AddPortal(FixturePortal(3, 2, "there.dat", 5, 5), TileDoorOpen);
    WriteLevel("door.dat", door);
    WriteThereAndBeyond();

    const ReplayRun walk = Replay("door.dat", 12, "0-10 W\n", "");
    ASSERT_EQ(walk.trace.size(), 12u);
    EXPECT_EQ(Text(walk.trace[9], "ceiling"), "102030");
    EXPECT_EQ(Text(walk.trace[10], "ceiling"), "405060");

    // E closes the door; walking then stops 17 units short of it.
    const ReplayRun use = Replay("door.dat", 21, "0 E\n2-20 W\n", "");
    ASSERT_EQ(use.trace.size(), 21u);
    EXPECT_EQ(Text(use.trace[0], "ceiling"), "102030");
    EXPECT_EQ(Number(use.trace[0], "transition"), 0);
    EXPECT_EQ(Text(use.trace[20], "ceiling"), "102030");
    EXPECT_EQ(Number(use.trace[20], "x"), 3 * 64 - 17);
}

TEST_F(LevelChangeFrames, FadedUseTimelineAndAnUndarkenedScreenshot) {
    SKIP_UNLESS_BUILT(BuiltProgram("taruk-replay"));
    LevelFixture here = Room(kHereSky);
    here.AddPortal(FixturePortal(3, 2, "there.dat", 5, 5, 0, 1));
    WriteLevel("here.dat", here);
    WriteThereAndBeyond();

    // E in frame 2 starts the change; E again, W and F12 come while it runs.
    const ReplayRun run =
        Replay("here.dat", 36, "2 E\n5 E\n3-20 W\n9 F12\n", "1,9,16,17,24,31,32,33");
    ASSERT_EQ(run.trace.size(), 36u);
    for (int32_t f = 0; f < 36; ++f) {
        const int64_t state = static_cast<int64_t>(
            f < 2 ? TransitionState::Idle
                  : (f <= 15 ? TransitionState::FadingOut
                             : (f <= 31 ? TransitionState::FadingIn : TransitionState::Idle)));
        const int64_t level = f < 2 ? 0 : (f <= 15 ? f : (f <= 31 ? 32 - f : 0));
        EXPECT_EQ(Number(run.trace[f], "transition"), state) << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "tlevel"), level) << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "x"), f < 16 ? 160 : 352) << "frame " << f;
        EXPECT_EQ(Text(run.trace[f], "ceiling"), f < 16 ? "102030" : "405060") << "frame " << f;
        EXPECT_EQ(Number(run.trace[f], "loaderror"), 0) << "frame " << f;
    }

    const Picture before = Dumped(1);
    const Picture screenshot = ReadBmp("screenshot.bmp");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(screenshot.empty());
    EXPECT_TRUE(screenshot == before) << "the screenshot shows the frame undarkened";
    EXPECT_EQ(FirstNotDarkened(Dumped(9), screenshot, 9), -1) << "presented at level 9";
    EXPECT_EQ(FirstNotDarkened(Dumped(16), screenshot, 16), -1) << "the black frame";
    const Picture after = Dumped(32);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[kSkyPixel], kThereSky);
    EXPECT_EQ(FirstNotDarkened(Dumped(17), after, 15), -1) << "level 15";
    EXPECT_EQ(FirstNotDarkened(Dumped(24), after, 8), -1) << "level 8";
    EXPECT_EQ(FirstNotDarkened(Dumped(31), after, 1), -1) << "level 1";
    EXPECT_TRUE(Dumped(33) == after);
}
#endif // _WIN32

} // namespace
