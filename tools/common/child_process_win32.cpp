// SPDX-License-Identifier: MIT
// The child program and Ctrl-C on Windows: CreateProcessW (the program's UTF-8 path in
// UTF-16, so any folder name starts it), WaitForSingleObject with GetExitCodeProcess,
// TerminateProcess, and a console control handler.
#include <windows.h>

#include "common/child_process.h"
#include "platform/win32/win32_text.h"

namespace {

volatile LONG g_interrupted = 0;

BOOL WINAPI OnControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        InterlockedExchange(&g_interrupted, 1);
        return TRUE;
    }
    return FALSE;
}

// The exit code of TerminateProcess, as the tool itself reports a killed program.
constexpr UINT kKilledExitCode = 137;

} // namespace

bool StartChild(const std::string& program, const std::string& argument, ChildProcess& child,
                std::string& error, const std::string& workingDir) {
    // The program's own command-line parser takes the first argument after the quoted
    // program name; the block name holds no blanks.
    const std::wstring path = taruk_win32::Wide(program);
    std::wstring commandLine = L"\"" + path + L"\" " + taruk_win32::Wide(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::wstring directory = taruk_win32::Wide(workingDir);
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        error = "cannot start " + program + (workingDir.empty() ? "" : " in " + workingDir) + ": " +
                taruk_win32::SystemText(GetLastError());
        return false;
    }
    CloseHandle(info.hThread);
    child.process = info.hProcess;
    child.ended = false;
    return true;
}

bool CollectChild(ChildProcess& child, bool block) {
    if (child.process == nullptr || child.ended) return child.ended;
    HANDLE process = static_cast<HANDLE>(child.process);
    if (WaitForSingleObject(process, block ? INFINITE : 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    child.process = nullptr;
    child.ended = true;
    child.exitCode = static_cast<int>(code);
    child.description = "exited with code " + std::to_string(code);
    return true;
}

void KillChild(ChildProcess& child) {
    if (child.process == nullptr || child.ended) return;
    TerminateProcess(static_cast<HANDLE>(child.process), kKilledExitCode);
    CollectChild(child, true);
    child.exitCode = -1;
    child.description = "was terminated";
}

uint32_t CurrentProcessId() {
    return GetCurrentProcessId();
}

void SleepMilliseconds(uint32_t ms) {
    Sleep(ms);
}

std::string ProgramBesideTool() {
    const std::wstring dir = taruk_win32::ProgramDirectory();
    return dir.empty() ? "taruk.exe" : taruk_win32::Utf8(dir) + "\\taruk.exe";
}

void InstallInterruptHandlers() {
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Interrupted() {
    return g_interrupted != 0;
}
