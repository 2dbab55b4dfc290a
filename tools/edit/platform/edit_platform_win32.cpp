// SPDX-License-Identifier: MIT
// The editor's operating-system parts on Windows: a directory under the user's temporary
// folder, CreateProcessW for the play-test, a job object that ends the live view's
// program with the editor, the console a batch run was started from, and the fonts of
// the Windows folder. Paths are UTF-8 inside the editor and wide at the API.
#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <vector>

#include "edit_platform.h"
#include "platform/win32/win32_text.h"

namespace {

std::string WindowsError(const char* what) {
    return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

bool StreamGoesSomewhere(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

} // namespace

bool MakePlayTestDirectory(std::string& dir, std::string& error) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
        error = WindowsError("no temporary folder");
        return false;
    }
    // The temporary folder is the user's own; a name taken already is passed over.
    const std::wstring base =
        std::wstring(temp, n) + L"taruk-edit-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned i = 0; i < 1000; ++i) {
        const std::wstring path = base + std::to_wstring(GetTickCount() + i);
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            dir = taruk_win32::Utf8(path);
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    error = WindowsError("cannot make a temporary folder");
    return false;
}

std::string PlayTestFile(const std::string& dir) {
    return dir + "\\playtest.dat";
}

bool StartPlayTest(const std::string& program, const std::string& level, ChildProcess& child,
                   std::string& error, const std::string& workingDir) {
    // Both quoted for the game's command-line parser; neither path holds a quote.
    const std::wstring application = taruk_win32::Wide(program);
    std::wstring commandLine = L"\"" + application + L"\" \"" + taruk_win32::Wide(level) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::wstring directory = taruk_win32::Wide(workingDir);
    const wchar_t* in = directory.empty() ? nullptr : directory.c_str();
    // Out of the editor's job, so that the game stays when the editor ends. Where the
    // editor runs in a job of someone else's that allows no breaking away, the game
    // stays in it.
    BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                  CREATE_BREAKAWAY_FROM_JOB, nullptr, in, &startup, &info);
    if (!started && GetLastError() == ERROR_ACCESS_DENIED) {
        started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                 0, nullptr, in, &startup, &info);
    }
    if (!started) {
        error = WindowsError(
            ("cannot start " + program + (workingDir.empty() ? "" : " in " + workingDir)).c_str());
        return false;
    }
    CloseHandle(info.hThread);
    child.process = info.hProcess;
    child.ended = false;
    child.exitCode = -1;
    return true;
}

void TieChildrenToEditor() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(job, GetCurrentProcess())) {
        CloseHandle(job);
        return;
    }
    // The handle is never closed here: Windows closes it when the editor ends, however
    // it ends, and that ends every program still in the job.
}

void UseStartingConsole() {
    const bool out = StreamGoesSomewhere(STD_OUTPUT_HANDLE);
    const bool err = StreamGoesSomewhere(STD_ERROR_HANDLE);
    // Started from Explorer or a shortcut there is no console to attach to: the exit
    // code is all a batch run tells then.
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
    SetConsoleOutputCP(CP_UTF8); // the messages are UTF-8
}

std::vector<std::string> EditorFontFiles() {
    wchar_t windows[MAX_PATH + 1];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    const std::string fonts = taruk_win32::Utf8(std::wstring(windows, n)) + "\\Fonts\\";
    return {fonts + "segoeui.ttf", fonts + "arial.ttf", fonts + "tahoma.ttf"};
}

#endif // _WIN32
