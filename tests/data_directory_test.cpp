// SPDX-License-Identifier: MIT
// The installed data directory: paths in assets\ are found under it, letter case
// ignored as in the working directory, while every other path (the screenshot) stays
// in the working directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "level_fixture.h"
#include "platform/platform.h"
#include "platform/posix/posix_paths.h"

namespace {

namespace fs = std::filesystem;

class DataDirectory : public ::testing::Test {
protected:
    void TearDown() override { taruk_posix::SetDataDirectory(nullptr); }
    ScopedTempDir dir;
};

TEST_F(DataDirectory, AssetsComeFromItAndEverythingElseFromTheWorkingDirectory) {
    WriteFileBytes("share/assets/sounds/Hum.WAV", {1});
    WriteFileBytes("share/assets/map.dat", {2});
    WriteFileBytes("map.dat", {3});
    taruk_posix::SetDataDirectory((dir.path() / "share").c_str());
    const std::string share = (dir.path() / "share").string();
    const struct {
        const char* enginePath;
        std::string local;
    } cases[] = {
        {"assets\\map.dat", share + "/assets/map.dat"},
        {"ASSETS\\SOUNDS\\hum.wav", share + "/assets/sounds/Hum.WAV"},
        {"assets/map.dat", share + "/assets/map.dat"},
        {"map.dat", "map.dat"},               // not in assets\: the working directory
        {"screenshot.bmp", "screenshot.bmp"}, // written where the user is
        {"assetsX\\map.dat", "assetsX/map.dat"},
    };
    for (const auto& c : cases) {
        char local[4096];
        ASSERT_TRUE(taruk_posix::ResolveEnginePath(c.enginePath, local, sizeof local));
        EXPECT_EQ(std::string(local), c.local) << c.enginePath;
    }

    // A replaced file lands in the working directory, not in the data directory.
    const uint8_t bytes[] = {9};
    ASSERT_TRUE(platform::FileReplace("screenshot.bmp", bytes, 1, nullptr, 0));
    EXPECT_TRUE(fs::exists(dir.path() / "screenshot.bmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "share" / "screenshot.bmp"));

    // Back to the working directory.
    taruk_posix::SetDataDirectory("");
    char local[4096];
    ASSERT_TRUE(taruk_posix::ResolveEnginePath("assets\\map.dat", local, sizeof local));
    EXPECT_STREQ(local, "assets/map.dat");
}

TEST_F(DataDirectory, NotUsedWhenTheWorkingDirectoryHasAssets) {
    WriteFileBytes("assets/map.dat", {1});
    EXPECT_FALSE(taruk_posix::UseInstalledDataWhenNeeded());
    EXPECT_STREQ(taruk_posix::DataDirectory(), "");
}

TEST_F(DataDirectory, APrefixThatDoesNotFitFailsInsteadOfCutting) {
    taruk_posix::SetDataDirectory(std::string(100, 'd').c_str());
    char local[64];
    EXPECT_FALSE(taruk_posix::ResolveEnginePath("assets\\map.dat", local, sizeof local));
}

} // namespace
