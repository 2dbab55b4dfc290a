// SPDX-License-Identifier: MIT
// The program's Windows entry: the options from the wide command line (UTF-8 inside),
// parsed by the shell as on Linux, the key bindings from %APPDATA%\taruk\keys.conf, the
// recording, then the shell's run, and the process ends with its exit code. Started from
// Explorer the program has no standard output or error: --help, --version and a wrong
// option are then written to the console it was started from, or shown in a box.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/shared/key_bindings.h"
#include "platform/win32/win32_sound.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"
#include "shell/program_options.h"
#include "shell/shell.h"
#include "shell/state_line.h"
#include "shell/version.h"

static Engine g_engine;
static StateLine g_lastFrame; // for the closing line of a recording

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitCannotRecord = 1;

bool IsValidHandle(HANDLE h) {
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Text for the user that is the program's whole answer (its usage, its version, a wrong
// option): on the standard stream when it goes somewhere, else on the console the
// program was started from, else in a message box.
void Tell(DWORD stream, const std::string& text, bool problem) {
    if (IsValidHandle(GetStdHandle(stream))) {
        std::fputs(text.c_str(), stream == STD_OUTPUT_HANDLE ? stdout : stderr);
        std::fflush(stream == STD_OUTPUT_HANDLE ? stdout : stderr);
        return;
    }
    const std::wstring wide = win32_text::WideFromUtf8(text);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        DWORD written = 0;
        const bool done = console != INVALID_HANDLE_VALUE &&
                          WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()),
                                        &written, nullptr);
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        FreeConsole();
        if (done) return;
    }
    MessageBoxW(nullptr, wide.c_str(), L"TARUK", MB_OK | (problem ? MB_ICONERROR : 0));
}

std::string Environment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? win32_text::Utf8FromWide(value) : std::string();
}

void KeepLastFrame(uint32_t frameNumber) {
    g_lastFrame = TakeStateLine(g_engine, frameNumber, win32_sound::LastSoundCall());
}

// The options' answer when they end the run before it starts; -1 to run.
int Answer(OptionsResult result, const char* error) {
    switch (result) {
    case OptionsResult::Help: Tell(STD_OUTPUT_HANDLE, kProgramUsage, false); return 0;
    case OptionsResult::Version:
        Tell(STD_OUTPUT_HANDLE, std::string("taruk ") + TarukVersion() + "\n", false);
        return 0;
    case OptionsResult::Error:
        Tell(STD_ERROR_HANDLE, std::string("taruk: ") + error + "\n" + kProgramUsage, true);
        return kExitUsage;
    case OptionsResult::Run: break;
    }
    return -1;
}

void ConfigureWindow(const ProgramOptions& options) {
    taruk_platform::WindowSettings settings;
    settings.fullscreen = options.fullscreen;
    settings.scale = options.scale;
    settings.integerScale = options.integerScale;
    settings.vsync = options.vsync;
    settings.mouse = options.mouse;
    settings.mouseSensitivity = options.mouseSensitivity;
    // Without standard error nobody would read a message: it is shown in the window.
    settings.notify = options.notify || !win32_report::StandardErrorIsValid();
    win32_window::Configure(settings);
    win32_report::Configure(settings.notify);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> args = win32_text::CommandLineArguments();
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    if (argv.empty()) argv.push_back("taruk");
    ProgramOptions options;
    char error[256] = {};
    const int answer = Answer(ParseProgramOptions(static_cast<int>(argv.size()), argv.data(),
                                                  options, error, sizeof error),
                              error);
    if (answer >= 0) ExitProcess(static_cast<UINT>(answer));
    if (!ReportUnusedArguments(options)) ExitProcess(kExitUsage);

    TakeFirstArgument(options.level, g_engine.commandArgument);
    taruk_win32::UseDataBesideProgramWhenNeeded(); // started from a shortcut or elsewhere
    const bool preview = std::strncmp(g_engine.commandArgument, "--preview:", 10) == 0;
    ConfigureWindow(options);

    const bool recording = options.recordPath != nullptr && !preview;
    if (!preview) {
        win32_window::SetKeyBindings(
            ReadKeyBindingsFile(WindowsKeyBindingsPath(Environment(L"APPDATA").c_str())));
    }
    if (recording) {
        std::string why;
        if (!win32_window::StartRecording(options.recordPath, g_engine.commandArgument, why)) {
            // Playing a session that cannot be kept would lose it: stop before it starts.
            Tell(STD_ERROR_HANDLE, "taruk: " + why + "\n", true);
            ExitProcess(kExitCannotRecord);
        }
        win32_window::SetPresentObserver(KeepLastFrame);
    }

    const int code = Main(g_engine);
    // The window is gone, or never came: what is left to say needs a box of its own when
    // standard error goes nowhere.
    const bool unheard = !win32_report::StandardErrorIsValid();
    if (!preview && win32_window::Window() == nullptr && unheard) {
        Tell(STD_ERROR_HANDLE, "taruk: cannot open the game window\n", true);
    }
    char lastState[sizeof(StateLine) + 256];
    FormatStateLine(g_lastFrame, g_engine.shell.fps, lastState, sizeof lastState);
    if (recording && !win32_window::StopRecording(lastState)) {
        const std::string line =
            std::string("the recording '") + options.recordPath + "' could not be written in full";
        platform::Report(line.c_str());
        if (unheard) Tell(STD_ERROR_HANDLE, "taruk: " + line + "\n", true);
    }
    ExitProcess(static_cast<UINT>(code));
}
