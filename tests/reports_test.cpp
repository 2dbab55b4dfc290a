// SPDX-License-Identifier: MIT
// The one-line messages the engine hands to platform::Report: which level, pack or
// screenshot failed and why, and that the game goes on exactly as without them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine_fixture.h"
#include "game/level_change.h"
#include "level_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/screenshot.h"
#include "world/builtin_level.h"
#include "world/texture_pack.h"

namespace {

// Provokes failures in loading a level, loading a texture pack and saving a screenshot, then
// compares the messages that reached the headless platform with the full expected text or its
// fixed parts. The list of messages belongs to the backend and not to an engine, so it is reset
// around each test, and again inside a test wherever earlier steps may have added to it. Expected
// texts are put together from Local and NotThere, because separators and the system's wording
// differ between platforms. Each test also looks at what must stay the same or follow, such as the
// level in place or the textures.
class Reports : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override { headless::Reset(); }
    ScopedTempDir dir;
};

// Returns by value, so the list a test holds is not touched by a later Reset.
std::vector<std::string> ReportsNow() {
    return headless::Reports();
}

// A path as messages write it: with the system's separators.
std::string Local(std::string path) {
    // Works on the parameter's own copy; where the separator is '/' the text comes back unchanged.
    for (char& c : path) {
        if (c == '/') c = platform::kLocalPathSeparator;
    }
    return path;
}

// What the system itself says of a file that is not there (Windows and Wine differ).
std::string NotThere() {
#ifdef _WIN32
    wchar_t text[512] = {};
    // Inserts are ignored because no arguments are passed for them. The result is the number of
    // characters without the terminator.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, ERROR_FILE_NOT_FOUND, 0, text, 512, nullptr);
    char utf8[2048] = {};
    // Given an explicit length, the conversion writes no terminator; the zeroed buffer supplies
    // it.
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), utf8, sizeof utf8, nullptr, nullptr);
    // The loop below strips the line break, full stop and blanks at the end of the system's text,
    // so that "; showing ..." can follow it directly.
    std::string s = utf8;
    while (!s.empty() && std::strchr("\r\n. ", s.back()) != nullptr) s.pop_back();
    return s;
#else
    return std::strerror(ENOENT);
#endif
}

TEST_F(Reports, StartupLevelThatFailsIsNamedWithWhyThenTheBuiltInLevelIsShown) {
    // 1062 bytes is the size of a level without portals, events or messages, so the length cannot
    // be the reason for the rejection, only the content.
    std::vector<uint8_t> noise = {'T', 'K', 'L', 'X'};
    noise.resize(1062);
    WriteFileBytes("assets/noise.dat", noise);
    LevelFixture v9;
    v9.version = 9;
    WriteLevelFixture(v9, "v9.dat");
    LevelFixture good;
    // Has to exist under this name: it is the default level that the empty argument loads without
    // a message.
    WriteLevelFixture(good, "map.dat");
    // Arguments are looked up below assets/, so "assets" means assets/assets, which does not
    // exist, and not the directory itself.
    const struct {
        const char* argument;
        std::string report; // "": none
    } cases[] = {
        {"nosuch.dat", "cannot load level 'nosuch.dat' (" + Local("assets/nosuch.dat") +
                           "): " + NotThere() + "; showing the built-in level"},
        {"noise.dat", "cannot load level 'noise.dat' (" + Local("assets/noise.dat") +
                          "): not a level file; showing the built-in level"},
        {"v9.dat", "cannot load level 'v9.dat' (" + Local("assets/v9.dat") +
                       "): version 9 is not one of 1..4; showing the built-in level"},
        {"assets", "cannot load level 'assets' (" + Local("assets/assets") + "): " + NotThere() +
                       "; showing the built-in level"},
        {"", ""}, // the default level, present
        {"map.dat", ""},
    };
    // The reference for the failing cases: an engine that was given the built-in level directly.
    auto builtIn = MakeEngine();
    BuildDefaultLevel(*builtIn);
    for (const auto& c : cases) {
        headless::Reset();
        auto e = MakeEngine();
        std::strcpy(e->commandArgument, c.argument);
        LoadStartupLevel(*e);
        const std::vector<std::string> reports = ReportsNow();
        if (c.report.empty()) {
            EXPECT_TRUE(reports.empty()) << c.argument << ": " << reports.size();
            // A level that loaded is not the built-in one, so the comparisons below must not run
            // for it.
            continue;
        }
        // Stops the test here on a wrong count, since reports[0] is read next.
        ASSERT_EQ(reports.size(), 1u) << c.argument;
        EXPECT_EQ(reports[0], c.report);
        // The message changes nothing: the built-in level is in place, as without it.
        EXPECT_EQ(std::memcmp(e->world.level.tiles, builtIn->world.level.tiles,
                              sizeof e->world.level.tiles),
                  0)
            << c.argument;
        EXPECT_EQ(e->world.camera.x, builtIn->world.camera.x) << c.argument;
    }
}

TEST_F(Reports, DestinationLevelThatFailsIsNamedAndTheHudCountdownStillRuns) {
    LevelFixture good;
    WriteLevelFixture(good, "map.dat");
    auto e = StartEngine("map.dat");
    // Drops whatever the start of map.dat reported, so the count below belongs to the level change
    // alone.
    headless::Reset();
    RequestLevelChange(*e, "gone.dat", 3, 3, 0, 0);
    ASSERT_EQ(ReportsNow().size(), 1u);
    // The whole text is compared, so it also shows that no "showing the built-in level" follows:
    // that ending belongs to the startup level.
    EXPECT_EQ(ReportsNow()[0], "cannot load destination level 'gone.dat' (" +
                                   Local("assets/gone.dat") + "): " + NotThere());
    // Read straight after the request, with no frame run in between that could have counted it
    // down.
    EXPECT_EQ(e->world.loadErrorFrames, 180);
}

// LoadTexturePack returns 0 for a missing pack and for a rejected one alike; only the message
// tells them apart.
TEST_F(Reports, RejectedTexturePackIsToldAndAMissingOneIsNot) {
    auto e = MakeEngine();
    EXPECT_EQ(LoadTexturePack(*e), 0u);
    EXPECT_TRUE(ReportsNow().empty()); // no pack is the usual case

    // One slot needs 65544 bytes; dropping the last leaves 65543, the smallest possible shortfall.
    std::vector<uint8_t> pack = TexturePackBytes(1);
    pack.pop_back();
    WriteFileBytes("assets/textures/texturepack.bin", pack);
    // A full copy taken before the attempt, so that a pack copied in part before its rejection
    // would show in the memcmp.
    const TextureBank before = e->textures;
    EXPECT_EQ(LoadTexturePack(*e), 0u);
    ASSERT_EQ(ReportsNow().size(), 1u);
    EXPECT_EQ(ReportsNow()[0], "texture pack " + Local("assets/textures/texturepack.bin") +
                                   " rejected: the file has 65543 bytes, its slots need 65544; "
                                   "the generated textures are used");
    EXPECT_EQ(std::memcmp(&before, &e->textures, sizeof before), 0);
}

// On Windows the picture then goes to the user's Pictures\TARUK folder, and the message
// says where; on Linux it stays unwritten.
TEST_F(Reports, ScreenshotThatCannotBeWrittenIsTold) {
    auto e = MakeEngine();
    // A directory under the file's name: the replacement cannot rename over it.
    ASSERT_TRUE(std::filesystem::create_directory("screenshot.bmp"));
#ifdef _WIN32
    const std::string profile = std::filesystem::current_path().string();
    const char* saved = std::getenv("USERPROFILE");
    // Copied before the variable changes, because the pointer from getenv need not stay valid
    // after that. The null of an unset variable becomes an empty string.
    const std::string before = saved != nullptr ? saved : "";
    SetEnvironmentVariableA("USERPROFILE", profile.c_str());
#endif
    SaveScreenshot(e->frame);
    ASSERT_EQ(ReportsNow().size(), 1u);
    const std::string report = ReportsNow()[0];
    // Only the start is fixed; the reason after the colon is left open.
    EXPECT_EQ(report.rfind("cannot write screenshot.bmp: ", 0), 0u) << report;
#ifdef _WIN32
    SetEnvironmentVariableA("USERPROFILE", before.c_str());
    const std::string where = profile + "\\Pictures\\TARUK\\screenshot.bmp";
    EXPECT_NE(report.find("; written to " + where + " instead"), std::string::npos) << report;
    EXPECT_EQ(std::filesystem::file_size(where), 54u + 320u * 240u * 4u);
#else
    EXPECT_EQ(report.find("written to"), std::string::npos) << report;
#endif
}

} // namespace
