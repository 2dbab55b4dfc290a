// SPDX-License-Identifier: MIT
// The win32 file layer: the preview link's attach on file mappings (an undersized
// block, a wrong header or an editor that is gone end it with 2; a request is answered
// and a quit ends it with 0), the watch on another process, and files found whatever
// the letter case of their names. Built into the Windows tests only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "level_fixture.h"
#include "platform/platform.h"
#include "platform/win32/win32_text.h"
#include "preview/preview.h"
#include "preview/preview_block.h"
#include "render/angle_tables.h"
#include "render/render.h"
#include "world/textures.h"

namespace {

std::string FreshName() {
    static int counter = 0;
    return "taruk-win32-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
}

// A block the way an editor makes one: CreateFileMappingA under a fresh name.
struct Block {
    explicit Block(size_t bytes) : name(FreshName()) {
        created = platform::SharedMemoryCreate(name.c_str(), bytes, memory);
    }
    ~Block() { platform::SharedMemoryClose(memory); }
    void Header(uint32_t version, uint32_t pid) {
        std::memcpy(memory.base + kPreviewMagicOffset, kPreviewMagic, sizeof kPreviewMagic);
        fx::StoreU32(memory.base + kPreviewVersionOffset, version);
        fx::StoreU32(memory.base + kPreviewEditorPidOffset, pid);
    }
    std::string name;
    bool created = false;
    platform::SharedMemory memory;
};

int32_t RunPreviewOn(const std::string& name) {
    auto e = std::make_unique<Engine>();
    std::snprintf(e->commandArgument, sizeof e->commandArgument, "--preview:%s", name.c_str());
    return RunPreview(*e);
}

TEST(Win32PreviewLink, AttachFailuresEndWithTwo) {
    const uint32_t self = GetCurrentProcessId();
    EXPECT_EQ(2, RunPreviewOn("taruk-win32-test-no-such-block")) << "no block";

    struct Case {
        const char* name;
        size_t bytes;
        uint32_t version;
        uint32_t pid;
    } cases[] = {
        // A section is made of whole pages, so a view fails only when the block falls
        // short by more than the slack of its last page.
        {"a page short", kPreviewBlockBytes - 4096, kPreviewVersion, self},
        {"half the size", kPreviewBlockBytes / 2, kPreviewVersion, self},
        {"version 2", kPreviewBlockBytes, 2, self},
        {"no editor process", kPreviewBlockBytes, kPreviewVersion, 0},
    };
    for (const Case& c : cases) {
        Block block(c.bytes);
        ASSERT_TRUE(block.created) << c.name;
        block.Header(c.version, c.pid);
        fx::StoreU32(block.memory.base + kPreviewStateOffset, kPreviewQuit);
        EXPECT_EQ(2, RunPreviewOn(block.name)) << c.name;
    }
}

TEST(Win32PreviewLink, CreatingATakenNameFails) {
    Block first(kPreviewBlockBytes);
    ASSERT_TRUE(first.created);
    platform::SharedMemory second;
    EXPECT_FALSE(platform::SharedMemoryCreate(first.name.c_str(), kPreviewBlockBytes, second));
    EXPECT_EQ(EEXIST, errno);
}

// The editor's side in a second thread: one request for the built-in camera at (160,
// 160), angle 0, over an empty room; the answer must be the renderer's own frame.
TEST(Win32PreviewLink, AnswersARequestAndEndsOnQuit) {
    Block block(kPreviewBlockBytes);
    ASSERT_TRUE(block.created);
    block.Header(kPreviewVersion, GetCurrentProcessId());
    uint8_t* b = block.memory.base;
    fx::StoreU32(b + kPreviewCameraXOffset, 160);
    fx::StoreU32(b + kPreviewCameraYOffset, 160);
    fx::StoreU32(b + kPreviewCeilingOffset, 0x102030);
    fx::StoreU32(b + kPreviewFloorOffset, 0x405060);
    fx::StoreU32(b + kPreviewTextureRevisionOffset, 0xFFFFFFFFu);
    for (int i = 0; i < kMapSize; ++i) {
        b[kPreviewTilesOffset + i] = 1;
        b[kPreviewTilesOffset + (kMapSize - 1) * kMapSize + i] = 1;
        b[kPreviewTilesOffset + i * kMapSize] = 1;
        b[kPreviewTilesOffset + i * kMapSize + kMapSize - 1] = 1;
    }
    PreviewExchangeState(b, kPreviewRequest);

    std::atomic<int32_t> code{-1};
    std::thread program([&] { code = RunPreviewOn(block.name); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PreviewLoadState(b) != kPreviewFrameReady &&
           std::chrono::steady_clock::now() < deadline) {
        Sleep(1);
    }
    const bool answered = PreviewLoadState(b) == kPreviewFrameReady;
    PreviewExchangeState(b, kPreviewQuit);
    program.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(0, code.load());

    auto e = std::make_unique<Engine>();
    BuildAngleTables(e->tables);
    GenerateTextures(e->textures);
    e->world.camera = Camera{160, 160, 0};
    e->world.level.ceilingColour = 0x102030;
    e->world.level.floorColour = 0x405060;
    std::memcpy(e->world.level.tiles, b + kPreviewTilesOffset, sizeof e->world.level.tiles);
    e->world.level.spriteCount = 0;
    RenderView(*e);
    EXPECT_EQ(0, std::memcmp(e->frame.pixels, b + kPreviewFrameOffset, kPreviewFrameBytes));
}

TEST(Win32ProcessWatch, LiveAndEndedProcesses) {
    platform::ProcessWatch self;
    ASSERT_TRUE(platform::ProcessWatchOpen(GetCurrentProcessId(), self));
    EXPECT_FALSE(platform::ProcessHasEnded(self));
    platform::ProcessWatchClose(self);

    platform::ProcessWatch none;
    EXPECT_FALSE(platform::ProcessWatchOpen(0, none));

    // A child that ends at once: watched while it runs or already ended, it must be
    // seen as ended once it has exited.
    char command[] = "cmd.exe /c exit 0";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    platform::ProcessWatch child;
    const bool opened = platform::ProcessWatchOpen(info.dwProcessId, child);
    WaitForSingleObject(info.hProcess, INFINITE);
    if (opened) {
        EXPECT_TRUE(platform::ProcessHasEnded(child));
    }
    platform::ProcessWatchClose(child);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST(Win32Files, NamesInAnyLetterCaseAndNoDirectories) {
    ScopedTempDir dir;
    LevelFixture level;
    WriteLevelFixture(level, "map2.dat");
    std::filesystem::create_directories("assets/folder.dat");
    for (const char* name : {"assets\\map2.dat", "Assets\\Map2.DAT", "ASSETS/MAP2.dat"}) {
        platform::File file;
        ASSERT_TRUE(platform::FileOpenRead(name, file)) << name;
        uint64_t size = 0;
        EXPECT_TRUE(platform::FileSize(file, size)) << name;
        EXPECT_EQ(level.Bytes().size(), size) << name;
        platform::FileClose(file);
    }
    platform::File file;
    EXPECT_FALSE(platform::FileOpenRead("assets\\folder.dat", file));
    EXPECT_FALSE(platform::FileOpenRead("assets\\missing.dat", file));
}

// Names in any script, through the wide calls: read, replaced (the temporary file beside
// it in the same folder), and the reason of a failure in the system's words.
TEST(Win32Files, NamesOutsideTheCodePage) {
    ScopedTempDir dir;
    const std::string folder = "Уровни ü Łódź 関";
    ASSERT_TRUE(CreateDirectoryW(taruk_win32::Wide(folder).c_str(), nullptr));
    const std::string path = folder + "\\галерея.dat";
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(platform::FileReplace(path.c_str(), bytes, 2, bytes + 2, 1));
    ASSERT_TRUE(platform::FileReplace(path.c_str(), bytes, 3, nullptr, 0)); // over the old one
    platform::File file;
    ASSERT_TRUE(platform::FileOpenRead(path.c_str(), file));
    uint8_t back[8] = {};
    EXPECT_EQ(platform::FileRead(file, back, sizeof back), 3);
    platform::FileClose(file);
    EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW(taruk_win32::Wide(folder + "\\*").c_str(), &found);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
        names.push_back(taruk_win32::Utf8(found.cFileName));
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "галерея.dat"})) << "no temporary left";

    EXPECT_FALSE(platform::FileOpenRead((folder + "\\нет.dat").c_str(), file));
    EXPECT_EQ(std::string(platform::FileErrorText()),
              taruk_win32::SystemText(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(platform::FileReplace("нет\\такой\\папки.dat", bytes, 1, nullptr, 0));
    EXPECT_EQ(std::string(platform::FileErrorText()),
              taruk_win32::SystemText(ERROR_PATH_NOT_FOUND));
}

// The system's own words, without the line break and full stop FormatMessageW ends with.
TEST(Win32Files, ErrorsInTheSystemsWords) {
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED}) {
        wchar_t raw[512] = {};
        ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, raw, 512, nullptr),
                  0u);
        std::wstring expected = raw;
        while (!expected.empty() && std::wcschr(L"\r\n. ", expected.back()) != nullptr) {
            expected.pop_back();
        }
        const std::string text = taruk_win32::SystemText(code);
        EXPECT_EQ(text, taruk_win32::Utf8(expected)) << code;
        EXPECT_EQ(text.find(std::to_string(code)), std::string::npos) << text;
    }
}

// With a data directory (the folder of the .exe), assets\ comes from there and every
// other path (the screenshot) from the working directory.
TEST(Win32Files, AssetsFromTheDataDirectory) {
    ScopedTempDir dir;
    LevelFixture level;
    WriteFileBytes("beside/assets/map.dat", level.Bytes());
    WriteFileBytes("map.dat", {7});
    const std::string beside = std::filesystem::current_path().string() + "\\beside";
    taruk_win32::SetDataDirectory((beside + "\\").c_str());
    EXPECT_EQ(taruk_win32::LocalPathText("assets/map.dat"), beside + "\\assets\\map.dat");
    EXPECT_EQ(taruk_win32::LocalPathText("screenshot.bmp"), "screenshot.bmp");
    platform::File file;
    uint64_t size = 0;
    ASSERT_TRUE(platform::FileOpenRead("Assets\\map.dat", file));
    EXPECT_TRUE(platform::FileSize(file, size));
    platform::FileClose(file);
    EXPECT_EQ(size, level.Bytes().size());
    ASSERT_TRUE(platform::FileOpenRead("map.dat", file));
    EXPECT_TRUE(platform::FileSize(file, size));
    platform::FileClose(file);
    EXPECT_EQ(size, 1u);
    taruk_win32::SetDataDirectory(nullptr);
    EXPECT_FALSE(platform::FileOpenRead("assets\\map.dat", file)); // the working directory's
}

} // namespace

#endif // _WIN32
