// SPDX-License-Identifier: MIT
// The posix file layer: translation of the engine's paths (separators, letter case)
// and reading regular files only.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "level_fixture.h"
#include "platform/platform.h"
#include "platform/posix/posix_paths.h"

namespace {
// The expectation records a failure with the engine path and lets the test run on, so one bad row
// of the table does not hide the rows after it.
std::string Resolve(const char* enginePath) {
    char out[4096];
    EXPECT_TRUE(taruk_posix::ResolveEnginePath(enginePath, out, sizeof(out))) << enginePath;
    return out;
}
} // namespace

TEST(PosixPaths, TranslatesSeparatorsAndLetterCase) {
    ScopedTempDir dir;
    WriteFileBytes("Assets/Sounds/Door.WAV", {1});
    WriteFileBytes("assets2/a.dat", {1});
    WriteFileBytes("assets2/A.dat", {1});
    WriteFileBytes("assets2/Map.dat", {1});
    WriteFileBytes("assets2/MAP.dat", {1});
    // Parts that exist take their spelling from the disk and a part that is missing keeps the one
    // asked for, so none.wav still resolves under Assets/Sounds. Between MAP.dat and Map.dat the
    // second letter decides: 'A' is 0x41, 'a' is 0x61.
    struct {
        std::string enginePath;
        std::string local;
    } cases[] = {
        {"assets\\sounds\\door.wav", "Assets/Sounds/Door.WAV"},
        {"ASSETS/SOUNDS/DOOR.WAV", "Assets/Sounds/Door.WAV"},
        {"Assets\\Sounds\\Door.WAV", "Assets/Sounds/Door.WAV"},
        {"assets2\\A.dat", "assets2/A.dat"}, // the exact name wins
        {"assets2\\a.dat", "assets2/a.dat"},
        {"assets2\\map.DAT", "assets2/MAP.dat"}, // two candidates: the smaller in byte order
        {"assets\\sounds\\none.wav", "Assets/Sounds/none.wav"},
        {"nothing\\here.dat", "nothing/here.dat"},
        {dir.path().string() + "/ASSETS/sounds/door.wav",
         dir.path().string() + "/Assets/Sounds/Door.WAV"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.local, Resolve(c.enginePath.c_str())) << c.enginePath;

    // The result needs 14 characters and a terminator. A missing file resolves all the same, as
    // the rows above show, so the refusal here comes from the size.
    char small[8];
    EXPECT_FALSE(taruk_posix::ResolveEnginePath("assets\\map.dat", small, sizeof(small)));
}

TEST(PosixFiles, ReadsRegularFilesOnly) {
    ScopedTempDir dir;
    WriteFileBytes("assets/five.bin", {1, 2, 3, 4, 5});
    std::filesystem::create_directories("assets/dir.bin");
    // A plain open of a FIFO for reading waits for a writer, and none ever comes here: a layer
    // that opened it that way would hang the test.
    ASSERT_EQ(0, mkfifo("assets/fifo.bin", 0600));

    platform::File file;
    ASSERT_TRUE(platform::FileOpenRead("ASSETS\\Five.bin", file));
    uint64_t size = 0;
    ASSERT_TRUE(platform::FileSize(file, size));
    EXPECT_EQ(5u, size);
    uint8_t buffer[8] = {};
    EXPECT_EQ(3, platform::FileRead(file, buffer, 3));
    // The second read goes on where the first stopped, so 5 - 3 = 2 bytes are left. At the end a
    // read gives 0, which is distinct from the -1 of a closed file.
    EXPECT_EQ(2, platform::FileRead(file, buffer + 3, 8)) << "short at the end";
    EXPECT_EQ(0, platform::FileRead(file, buffer, 8));
    EXPECT_EQ(5, buffer[4]);
    platform::FileClose(file);
    // Closing resets the descriptor, so a later read fails by itself and cannot reach another file
    // that was given the same number.
    EXPECT_EQ(-1, file.fd);
    EXPECT_EQ(-1, platform::FileRead(file, buffer, 1));

    EXPECT_FALSE(platform::FileOpenRead("assets\\dir.bin", file));
    EXPECT_FALSE(platform::FileOpenRead("assets\\fifo.bin", file)) << "must not block either";
    EXPECT_FALSE(platform::FileOpenRead("assets\\missing.bin", file));
    EXPECT_EQ(-1, file.fd);
}
