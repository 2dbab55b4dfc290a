// SPDX-License-Identifier: MIT
// The tools' file layer on Windows: before a write, the temporary files that killed
// writers left beside the target are removed (a process that is gone, regular files
// only); those of a live process, of other names, and folders stay. The folder has a
// name outside any code page. Built into the Windows tests only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/utf8_path.h"
#include "level_fixture.h"
#include "platform/win32/win32_text.h"

namespace {

namespace fs = std::filesystem;

void WriteWide(const std::string& utf8Path) {
    const HANDLE h = CreateFileW(taruk_win32::Wide(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << utf8Path;
    DWORD put = 0;
    WriteFile(h, "left", 4, &put, nullptr);
    CloseHandle(h);
}

bool Exists(const std::string& utf8Path) {
    return GetFileAttributesW(taruk_win32::Wide(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A process of this program started suspended: it lives until it is ended.
struct SuspendedChild {
    PROCESS_INFORMATION info{};
    bool started = false;
    SuspendedChild() {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                 nullptr, nullptr, &startup, &info) != 0;
    }
    // Ends it and lets go of it: its id then names no process.
    void End() {
        if (!started) return;
        TerminateProcess(info.hProcess, 0);
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        started = false;
    }
    ~SuspendedChild() { End(); }
    std::string Id() const { return std::to_string(info.dwProcessId); }
};

TEST(Win32ToolFiles, AWriteRemovesTheTemporaryFilesOfKilledWriters) {
    ScopedTempDir dir;
    const std::string folder = "Уровни ä";
    ASSERT_TRUE(CreateDirectoryW(taruk_win32::Wide(folder).c_str(), nullptr));
    SuspendedChild gone;
    SuspendedChild alive;
    ASSERT_TRUE(gone.started && alive.started);
    gone.End();
    const std::string dead = gone.Id();
    const std::string live = alive.Id();
    const std::string self = std::to_string(GetCurrentProcessId());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"уровень.dat." + dead + ".0.tmp", true},   {"уровень.dat." + dead + ".17.tmp", true},
        {"уровень.dat." + live + ".0.tmp", false}, // its writer may still be at work
        {"уровень.dat." + self + ".3.tmp", false},  {"другой.dat." + dead + ".0.tmp", false},
        {"уровень.dat.x" + dead + ".0.tmp", false}, {"уровень.dat." + dead + ".tmp", false},
        {".taruk-" + dead + ".3.tmp", false}, // only POSIX writers give these names
    };
    for (const Case& c : cases) WriteWide(folder + "\\" + c.name);
    const std::string folderNamed = folder + "\\уровень.dat." + dead + ".9.tmp";
    ASSERT_TRUE(CreateDirectoryW(taruk_win32::Wide(folderNamed).c_str(), nullptr));

    std::string error;
    ASSERT_TRUE(WriteWholeFile(folder + "/уровень.dat", std::vector<uint8_t>{1}, error)) << error;
    for (const Case& c : cases) {
        EXPECT_EQ(!Exists(folder + "\\" + c.name), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(PathFromUtf8(folderNamed)));

    // A batch cleans up beside each of its files the same way (in a folder not yet
    // listed: each is listed once per run).
    const std::string pictures = folder + "\\картинки";
    ASSERT_TRUE(CreateDirectoryW(taruk_win32::Wide(pictures).c_str(), nullptr));
    const std::string left = pictures + "\\slot-00.bmp." + dead + ".0.tmp";
    WriteWide(left);
    FileBatch batch;
    std::string failed;
    ASSERT_TRUE(batch.Add(pictures + "\\slot-00.bmp", {2}, error)) << error;
    ASSERT_TRUE(batch.Commit(failed, error)) << error;
    EXPECT_FALSE(Exists(left));
    EXPECT_TRUE(Exists(pictures + "\\slot-00.bmp"));
}

} // namespace

#endif // _WIN32
