// The win32 file layer: the preview link's attach on file mappings (an undersized
// block, a wrong header or an editor that is gone end it with 2; a request is answered
// and a quit ends it with 0), the watch on another process, and files found whatever
// the letter case of their names. Built into the Windows tests only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "level_fixture.h"
#include "platform/platform.h"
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

} // namespace

#endif // _WIN32
