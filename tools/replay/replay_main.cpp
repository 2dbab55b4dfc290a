// SPDX-License-Identifier: MIT
// taruk-replay: the viewer's own start order, frame loop and frame sequence on the
// headless backend, with keys from a script, frames saved as BMP files, a line of
// state per frame and a timing mode. Every run is reproducible: the virtual clock
// starts at 0 and moves only when the frame loop sleeps.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/console_text.h"
#include "common/file_io.h"
#include "common/printable.h"
#include "common/tool_arguments.h"
#include "common/utf8_path.h"
#include "engine/engine.h"
#include "engine/fixed.h"
#include "platform/headless/headless.h"
#ifdef _WIN32
#include "platform/win32/win32_text.h"
#else
#include "platform/posix/posix_paths.h"
#endif
#include "render/screenshot.h"
#include "replay/replay_args.h"
#include "replay/replay_outputs.h"
#include "shell/shell.h"
#include "shell/state_line.h"
#include "shell/version.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUnknownOption = 2;

// The screenshot file layout: a 54-byte header, then the framebuffer top row first.
constexpr uint32_t kBmpFileBytes = kBmpHeaderBytes + kScreenPixels * 4; // 307254

// Messages quote file names and script text: shown escaped.
void Fail(const std::string& message) {
    ToolPrint(stderr, "taruk-replay: %s\n", Printable(message).c_str());
}

bool WriteBmp(const std::string& path, const Framebuffer& frame, std::string& error) {
    static uint8_t file[kBmpFileBytes];
    EncodeBmp(frame.pixels, kScreenWidth, kScreenHeight, file);

    // Whole or not at all, so a frame file is never partial.
    if (!WriteWholeFile(path, file, sizeof file, error)) {
        error = "cannot write '" + path + "': " + error;
        return false;
    }
    return true;
}

// False when the line could not be written (errno says why).
bool WriteTraceLine(FILE* out, const StateLine& t, uint32_t fps) {
    char line[sizeof(StateLine) + 256];
    FormatStateLine(t, fps, line, sizeof line);
    return ToolPrint(out, "%s\n", line) >= 0 && std::ferror(out) == 0;
}

struct Run {
    Engine* engine = nullptr;
    const ReplayOptions* options = nullptr;
    FILE* trace = nullptr;
    bool tracePending = false;
    StateLine pending;
    std::string dumpError;
    std::string traceError;      // the first failed trace write ends the run
    uint32_t traceStoppedAt = 0; // frames presented when it failed; 0: at the end, if at all
    std::chrono::steady_clock::time_point firstPresent;
    std::chrono::steady_clock::time_point lastPresent;

    void FlushTrace() {
        if (trace == nullptr || !tracePending) return;
        tracePending = false;
        if (!traceError.empty()) return;
        if (!WriteTraceLine(trace, pending, engine->shell.fps)) {
            traceError = std::strerror(errno);
            traceStoppedAt = headless::FramesPresented();
            headless::RequestClose();
        }
    }

    void OnPresent(const Framebuffer& frame, uint32_t number) {
        const auto now = std::chrono::steady_clock::now();
        if (number == 0) firstPresent = now;
        lastPresent = now;

        if (trace != nullptr) {
            FlushTrace();
            // Taken when the frame is presented; its fps is settled only afterwards, so
            // the line is written before the next frame can change anything.
            pending = TakeStateLine(*engine, number, headless::LastSoundCall());
            tracePending = true;
        }
        if (dumpError.empty() && (options->dumpAll || FrameListed(options->dump, number))) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06u.bmp", number);
            const std::string path = Utf8FromPath(PathFromUtf8(options->outDir) / name);
            if (!WriteBmp(path, frame, dumpError)) headless::RequestClose();
        }
    }
};

constexpr int kGoOn = -1; // a step's result when the run goes on

// Step 1: the command line; --help and --version answer here.
int ParseCommandLine(int argc, char** argv, ReplayOptions& options) {
    std::string error;
    if (!ParseReplayArguments(argc, argv, options, error)) {
        Fail(error);
        ToolWrite(stderr, kReplayUsage);
        return options.unknownOption ? kExitUnknownOption : kExitError;
    }
    if (options.help) {
        ToolWrite(stdout, kReplayUsage);
        return FinishToolOutput("taruk-replay", kExitOk);
    }
    if (options.version) {
        PrintVersion("taruk-replay");
        return FinishToolOutput("taruk-replay", kExitOk);
    }
    IgnoreFileSizeSignal();
    if (options.timedemo && options.frames < 2) {
        Fail("--timedemo needs --frames 2 or more (the first frame is not timed)");
        return kExitError;
    }
    if (!ReplayOutputsSpareInputs(options, error)) {
        Fail(error + "; nothing is written");
        return kExitError;
    }
    return kGoOn;
}

// Step 2: the key script, when one is given.
int ReadScript(const ReplayOptions& options, std::vector<ScriptLine>& script) {
    if (options.inputPath.empty()) return kGoOn;
    std::string text;
    std::string error;
    if (!ReadWholeText(options.inputPath, kMaxTextFileBytes, "bytes a key script may have", text,
                       error)) {
        Fail("'" + options.inputPath + "' " + error);
        return kExitError;
    }
    if (!ParseKeyScript(text, options.inputPath, script, error)) {
        Fail(error);
        return kExitError;
    }
    return kGoOn;
}

// Step 3: the folder the frames go to, when frames are dumped.
int MakeOutputFolder(const ReplayOptions& options) {
    if (!options.dumpAll && options.dump.empty()) return kGoOn;
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(options.outDir), ec);
    std::error_code looked; // the non-throwing form: a path too long is an error here
    if (!std::filesystem::is_directory(PathFromUtf8(options.outDir), looked)) {
        if (!ec) ec = looked;
        Fail("cannot create the output directory '" + options.outDir + "'" +
             (ec ? ": " + ec.message() : std::string()));
        return kExitError;
    }
    return kGoOn;
}

// Step 4: the trace's stream, when a trace is asked for. Binary streams: the trace has
// the same bytes, "\n" line ends, on every platform.
int OpenTrace(const ReplayOptions& options, FILE*& trace) {
    if (options.tracePath == "-") {
        trace = stdout;
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    } else if (!options.tracePath.empty()) {
#ifdef _WIN32
        // By its UTF-8 name, and the failure in the system's words.
        trace = _wfopen(taruk_win32::Wide(options.tracePath).c_str(), L"wb");
        const std::string why = trace == nullptr ? taruk_win32::SystemText(_doserrno) : "";
#else
        trace = std::fopen(options.tracePath.c_str(), "wb");
        const std::string why = trace == nullptr ? std::strerror(errno) : "";
#endif
        if (trace == nullptr) {
            Fail("cannot write the trace '" + options.tracePath + "': " + why);
            return kExitError;
        }
    }
    return kGoOn;
}

// Step 5: the engine's argument and the headless backend's keys and frame limit. The
// same start as the program's: the data found where it would find it, and its
// messages on standard error (the trace and the frames are not touched). On Windows
// the program reads the assets folder beside where it is started, installed or not.
void SetUpSession(const ReplayOptions& options, const std::vector<ScriptLine>& script,
                  Engine& engine) {
    if (options.level.size() > static_cast<size_t>(kMaxArgumentLength)) {
        // The program itself drops such an argument and loads the default level.
        ToolPrint(stderr,
                  "taruk-replay: warning: LEVEL is longer than %d bytes and counts as none; "
                  "the default level is used, as the program would\n",
                  kMaxArgumentLength);
    }
    TakeFirstArgument(options.level.empty() ? nullptr : options.level.c_str(),
                      engine.commandArgument);
    // The data found where the program would find it: on Windows the assets folder beside
    // the .exe when the working directory has none.
#ifdef _WIN32
    taruk_win32::UseDataBesideProgramWhenNeeded();
#else
    taruk_posix::UseInstalledDataWhenNeeded();
#endif
    headless::Reset();
    headless::SetReportsToStderr(true);
    for (const ScriptLine& line : script) {
        headless::AddInput(line.frames.first, line.frames.last, line.keyMask, line.unfocused);
    }
    headless::SetFrameLimit(options.frames);
}

// Step 6: the program's own Main, each presented frame traced and dumped.
int RunSession(Run& run) {
    headless::SetPresentHook(
        [&run](const Framebuffer& frame, uint32_t number) { run.OnPresent(frame, number); });
    const int exitCode = Main(*run.engine);
    run.FlushTrace();
    headless::SetPresentHook(nullptr);
    if (!run.dumpError.empty()) {
        Fail(run.dumpError);
        return kExitError;
    }
    return exitCode;
}

// Step 7: the trace flushed and closed, a failed write reported. Returns the exit code,
// or kExitError at once when standard output took the trace and failed.
int CloseTrace(Run& run, const ReplayOptions& options, int exitCode, bool& stop) {
    FILE* trace = run.trace;
    stop = false;
    if (trace == nullptr) return exitCode;
    errno = 0;
    if (run.traceError.empty() && (std::fflush(trace) != 0 || std::ferror(trace) != 0)) {
        run.traceError = errno != 0 ? std::strerror(errno) : "a write failed";
    }
    if (trace != stdout && std::fclose(trace) != 0 && run.traceError.empty()) {
        run.traceError = std::strerror(errno);
    }
    if (run.traceError.empty()) return exitCode;
    std::string when;
    if (run.traceStoppedAt != 0) {
        when = "; the run was stopped after frame " + std::to_string(run.traceStoppedAt - 1) +
               ", the trace is incomplete";
    }
    Fail("cannot write the trace '" + options.tracePath + "': " + run.traceError + when);
    // Standard output that took the trace has failed and been reported already.
    stop = trace == stdout;
    return kExitError;
}

// Step 8: the timing line of --timedemo.
void PrintTimedemo(const Run& run) {
    const uint32_t frames = headless::FramesPresented();
    if (frames < 2) {
        ToolPrint(stdout, "timedemo: %u frame, too few to time\n", frames);
        return;
    }
    const double seconds =
        std::chrono::duration<double>(run.lastPresent - run.firstPresent).count();
    const uint32_t timed = frames - 1;
    ToolPrint(stdout,
              "timedemo: %u frames (%u timed after the first), %.3f ms, %.1f frames/s, "
              "%.2f us/frame\n",
              frames, timed, seconds * 1e3, seconds > 0 ? timed / seconds : 0.0,
              seconds * 1e6 / timed);
}

} // namespace

int main(int argc, char** argv) {
    InstallLastResortHandler("taruk-replay");
    UseUtf8Arguments(argc, argv);
    ReplayOptions options;
    std::vector<ScriptLine> script;
    FILE* trace = nullptr;
    int status = ParseCommandLine(argc, argv, options);
    if (status == kGoOn) status = ReadScript(options, script);
    if (status == kGoOn) status = MakeOutputFolder(options);
    if (status == kGoOn) status = OpenTrace(options, trace);
    if (status != kGoOn) return status;

    auto engine = std::make_unique<Engine>();
    SetUpSession(options, script, *engine);
    Run run;
    run.engine = engine.get();
    run.options = &options;
    run.trace = trace;
    int exitCode = RunSession(run);
    bool stop = false;
    exitCode = CloseTrace(run, options, exitCode, stop);
    if (stop) return exitCode;
    if (options.timedemo && exitCode == kExitOk) PrintTimedemo(run);
    return FinishToolOutput("taruk-replay", exitCode);
}
