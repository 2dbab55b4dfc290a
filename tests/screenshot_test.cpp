// SPDX-License-Identifier: MIT
// screenshot.bmp and the whole-file replacement under it: the exact header and
// pixel bytes, replacement of an older file, and every failure (a directory that
// does not exist, a full disk, a write cut short, a failed flush, a directory in
// the way) leaving the previous screenshot whole and no temporary file behind.
// Each test runs in a fresh directory of its own; failing writes are injected
// through the posix layer's fault hook so they behave alike on every file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/fixed.h"
#include "level_fixture.h"
#include "platform/platform.h"
#include "platform/shared/write_faults.h"
#include "render/frame.h"
#include "render/screenshot.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 307254;
constexpr size_t kHeaderBytes = 54;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A picture whose every pixel differs, with top bytes set, so a misplaced byte shows.
std::unique_ptr<Framebuffer> Picture(uint32_t seed) {
    auto f = std::make_unique<Framebuffer>();
    for (uint32_t i = 0; i < static_cast<uint32_t>(kScreenPixels); ++i) {
        f->pixels[i] = (i * 2654435761u) ^ (seed * 0x9E3779B9u);
    }
    return f;
}

class ScreenshotFile : public ::testing::Test {
protected:
    void TearDown() override { taruk_platform::SetWriteFaults({}); }
    std::vector<std::string> Entries(const fs::path& where = ".") const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The file must hold exactly this picture after the fixed header.
    void ExpectScreenshotOf(const Framebuffer& f, const char* what) const {
        const std::vector<uint8_t> bytes = ReadAll("screenshot.bmp");
        ASSERT_EQ(bytes.size(), kFileBytes) << what;
        EXPECT_EQ(0, std::memcmp(bytes.data() + kHeaderBytes, f.pixels, sizeof f.pixels)) << what;
    }

    ScopedTempDir dir_; // each test's working directory
};

} // namespace

TEST_F(ScreenshotFile, HeaderAndPixelsExactly) {
    auto f = Picture(1);
    f->pixels[0] = 0xA1B2C3D4; // top byte kept as the framebuffer holds it
    SaveScreenshot(*f);
    const std::vector<uint8_t> b = ReadAll("screenshot.bmp");
    ASSERT_EQ(b.size(), kFileBytes);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    struct Field {
        const char* name;
        size_t offset, size;
        uint32_t value;
    };
    const Field fields[] = {
        {"file size", 2, 4, 307254},
        {"reserved 1", 6, 2, 0},
        {"reserved 2", 8, 2, 0},
        {"pixel offset", 10, 4, 54},
        {"info header size", 14, 4, 40},
        {"width", 18, 4, 320},
        {"height, negative for top-down rows", 22, 4, static_cast<uint32_t>(-240)},
        {"planes", 26, 2, 1},
        {"bits per pixel", 28, 2, 32},
        {"compression", 30, 4, 0},
        {"pixel data size", 34, 4, 307200},
        {"horizontal resolution", 38, 4, 0},
        {"vertical resolution", 42, 4, 0},
        {"colours used", 46, 4, 0},
        {"important colours", 50, 4, 0},
    };
    for (const Field& field : fields) {
        const uint32_t got =
            field.size == 2 ? fx::LoadU16(&b[field.offset]) : fx::LoadU32(&b[field.offset]);
        EXPECT_EQ(got, field.value) << field.name;
    }
    // Top-left pixel first, as blue, green, red, top byte.
    EXPECT_EQ(b[54], 0xD4);
    EXPECT_EQ(b[55], 0xC3);
    EXPECT_EQ(b[56], 0xB2);
    EXPECT_EQ(b[57], 0xA1);
    // The first pixel of the second row follows the 320 of the first, unpadded.
    EXPECT_EQ(fx::LoadU32(&b[54 + 1280]), f->pixels[320]);
    ExpectScreenshotOf(*f, "whole picture");
    EXPECT_EQ(Entries(), std::vector<std::string>{"screenshot.bmp"}) << "no temporary left";
}

TEST_F(ScreenshotFile, ReplacesTheOlderFile) {
    WriteAll("screenshot.bmp", std::string(1 << 20, 'x')); // longer than a screenshot
    auto first = Picture(1);
    auto second = Picture(2);
    SaveScreenshot(*first);
    ExpectScreenshotOf(*first, "first");
    SaveScreenshot(*second);
    ExpectScreenshotOf(*second, "second");
    EXPECT_EQ(Entries(), std::vector<std::string>{"screenshot.bmp"});
}

#ifndef _WIN32 // file modes and the umask are POSIX's
TEST_F(ScreenshotFile, NewFileFollowsTheUmask) {
    const mode_t old = umask(022);
    SaveScreenshot(*Picture(1));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat("screenshot.bmp", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}
#endif

TEST_F(ScreenshotFile, FailedWriteKeepsThePreviousScreenshot) {
    struct Case {
        const char* name;
        taruk_platform::WriteFaults faults;
    };
    const Case cases[] = {
        {"disk full before the header", {0, 0, false}},
        {"disk full inside the header", {10, 0, false}},
        {"disk full between header and pixels", {54, 0, false}},
        {"disk full inside the pixels", {54 + 1000, 0, false}},
        {"disk full one byte before the end", {307253, 0, false}},
        {"disk full while writes come in small pieces", {200000, 4096, false}},
        {"flush to disk fails", {-1, 0, true}},
    };
    auto previous = Picture(7);
    auto next = Picture(8);
    for (const Case& c : cases) {
        SaveScreenshot(*previous);
        taruk_platform::SetWriteFaults(c.faults);
        SaveScreenshot(*next);
        ExpectScreenshotOf(*previous, c.name);
        EXPECT_EQ(Entries(), std::vector<std::string>{"screenshot.bmp"}) << c.name;
    }
    // Without an earlier screenshot a failure leaves nothing at all.
    fs::remove("screenshot.bmp");
    taruk_platform::SetWriteFaults({1000, 0, false});
    SaveScreenshot(*next);
    EXPECT_TRUE(Entries().empty());
    // The faults last for one replacement only.
    SaveScreenshot(*next);
    ExpectScreenshotOf(*next, "after the faults were used up");
}

TEST_F(ScreenshotFile, ShortWritesAreContinued) {
    for (size_t piece : {size_t{7}, size_t{53}, size_t{4096}}) {
        auto f = Picture(static_cast<uint32_t>(piece));
        taruk_platform::SetWriteFaults({-1, piece, false});
        SaveScreenshot(*f);
        ExpectScreenshotOf(*f, ("writes of " + std::to_string(piece) + " bytes").c_str());
    }
}

TEST_F(ScreenshotFile, UnwritablePlaces) {
    const uint8_t a[4] = {1, 2, 3, 4};
    // The engine's separators are translated; a directory that does not exist
    // cannot take the file, and none is made.
    EXPECT_FALSE(platform::FileReplace("missing\\shot.bmp", a, 4, a, 4));
    EXPECT_TRUE(Entries().empty());

    fs::create_directory("sub");
    EXPECT_TRUE(platform::FileReplace("sub\\shot.bmp", a, 4, a, 2));
    EXPECT_EQ(ReadAll("sub/shot.bmp"), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2}));

    // A directory standing where the file should go stays as it is.
    fs::create_directory("screenshot.bmp");
    WriteAll("screenshot.bmp/inside", "kept");
    SaveScreenshot(*Picture(1));
    EXPECT_TRUE(fs::is_directory("screenshot.bmp"));
    EXPECT_EQ(ReadAll("screenshot.bmp/inside").size(), 4u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"screenshot.bmp", "sub"}));

#ifndef _WIN32 // Windows does not remove a directory that is some process's working one
    // A working directory that has been removed takes no file (permission bits
    // would not stop root, a removed directory stops everyone).
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(dir_.path() / "gone");
    EXPECT_FALSE(platform::FileReplace("screenshot.bmp", a, 4, a, 4));
    SaveScreenshot(*Picture(1)); // silently does nothing
    fs::current_path(dir_.path());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"screenshot.bmp", "sub"}));
#endif
}
