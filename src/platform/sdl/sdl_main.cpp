// SPDX-License-Identifier: MIT
// The program's C entry: the options, the installed data directory, the key
// bindings and the recording, then the run itself in the shell.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/posix/posix_paths.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/key_bindings.h"
#include "platform/shared/printable.h"
#include "shell/program_options.h"
#include "shell/shell.h"
#include "shell/state_line.h"
#include "shell/version.h"

static Engine g_engine;
static StateLine g_lastFrame; // for the closing line of a recording

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitCannotRecord = 1;

void KeepLastFrame(uint32_t frameNumber) {
    g_lastFrame = TakeStateLine(g_engine, frameNumber, sdl_sound::LastSoundCall());
}

} // namespace

int main(int argc, char** argv) {
    // A write past a file-size limit (ulimit -f) then fails with EFBIG and is told like a
    // full disk (a recording that cannot start, a screenshot not saved), instead of the
    // signal ending the program with the old file already gone.
    std::signal(SIGXFSZ, SIG_IGN);
    ProgramOptions options;
    char error[256] = {};
    switch (ParseProgramOptions(argc, argv, options, error, sizeof error)) {
    case OptionsResult::Help: std::fputs(kProgramUsage, stdout); return 0;
    case OptionsResult::Version: PrintVersion("taruk"); return 0;
    case OptionsResult::Error:
        std::fprintf(stderr, "taruk: %s\n", error);
        std::fputs(kProgramUsage, stderr);
        return kExitUsage;
    case OptionsResult::Run: break;
    }

    if (!ReportUnusedArguments(options)) return kExitUsage;
    taruk_posix::UseInstalledDataWhenNeeded();
    TakeFirstArgument(options.level, g_engine.commandArgument);
    const bool preview = std::strncmp(g_engine.commandArgument, "--preview:", 10) == 0;

    sdl_window::Settings settings;
    settings.fullscreen = options.fullscreen;
    settings.scale = options.scale;
    settings.integerScale = options.integerScale;
    settings.vsync = options.vsync;
    settings.mouse = options.mouse;
    settings.mouseSensitivity = options.mouseSensitivity;
    settings.notify = options.notify;
    sdl_window::Configure(settings);

    const bool recording = options.recordPath != nullptr && !preview;
    if (!preview)
        sdl_window::SetKeyBindings(ReadKeyBindingsFile(
            KeyBindingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))));
    if (recording) {
        std::string why;
        if (!sdl_window::StartRecording(options.recordPath, g_engine.commandArgument, why)) {
            // Playing a session that cannot be kept would lose it: stop before it starts.
            std::fprintf(stderr, "taruk: %s\n", why.c_str());
            return kExitCannotRecord;
        }
        sdl_window::SetPresentObserver(KeepLastFrame);
    }

    const int code = Main(g_engine);
    char lastState[sizeof(StateLine) + 256];
    FormatStateLine(g_lastFrame, g_engine.shell.fps, lastState, sizeof lastState);
    if (recording && !sdl_window::StopRecording(lastState)) {
        const std::string line =
            std::string("the recording '") + options.recordPath + "' could not be written in full";
        platform::Report(line.c_str());
    }
    return code;
}
