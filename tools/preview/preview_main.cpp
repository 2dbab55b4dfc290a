// SPDX-License-Identifier: MIT
// taruk-preview: renders a level through the program's preview link. It creates the
// shared block, starts `taruk --preview:NAME`, posts one request per camera pose,
// writes each answered frame as a picture, asks the program to quit and reports how
// it ended. It is also the reference client of the protocol and its benchmark.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/console_text.h"
#include "common/file_io.h"
#include "common/image_io.h"
#include "common/preview_scene.h"
#include "common/preview_session.h"
#include "common/printable.h"
#include "common/stale_blocks.h"
#include "common/tool_arguments.h"
#include "preview/preview_block.h"
#include "render/frame.h"
#include "shell/version.h"

namespace {

// Exit codes of the tool.
constexpr int kExitOk = 0;
// Run also ends with this code when the shared block cannot be created or the program cannot be
// started, so it is not limited to what the user typed.
constexpr int kExitUsage = 1;         // bad option, unreadable input, unwritable picture
constexpr int kExitProgram = 2;       // the program failed, ended early or stopped answering
// Shares the value 2 with kExitProgram, so a script can tell the two apart only by the text on
// stderr.
constexpr int kExitUnknownOption = 2; // as for every program of the viewer
constexpr int kExitInterrupted = 130; // 128 + SIGINT, as shells report it

constexpr uint32_t kDefaultTimeoutMs = 5000;
constexpr uint32_t kBenchIdleMs = 5; // long enough for the program to be back in its wait

const char kUsage[] =
    "usage: taruk-preview [LEVEL] [options]\n"
    "Renders LEVEL (a level file; the built-in level when omitted) with the program's own\n"
    "renderer through its preview link and writes each frame as a picture.\n"
    "\n"
    "  --camera X,Y,ANGLE  camera pose in world and angle units (X, Y 0..2047; repeat the\n"
    "                      option for several frames); default: the level's start pose\n"
    "  --out FILE          picture to write, default preview.bmp; its extension (.bmp or\n"
    "                      .png) chooses the format; with several poses FILE gets -000,\n"
    "                      -001, ... before its extension\n"
    "  --caption TEXT      caption over the scene overlay (UTF-8 or code page 1251, at most\n"
    "                      95 characters and the terminating zero; \\n starts a new line)\n"
    "  --fade N            scene fade 0 (none) .. 16 (black)\n"
    "  --overlay           letterbox bars and skip hint, also without caption or fade\n"
    "  --textures PACK     texture pack (TKTX) whose slots replace the generated ones\n"
    "  --taruk PATH        the program to start (default: taruk beside this tool, or\n"
    "                      ../games/taruk beside it where a package put the viewer)\n"
    "  --timeout MS        longest wait for the program at each step (default 5000)\n"
    "  --bench N           instead of writing pictures, time N requests posted to an idle\n"
    "                      program and N requests back to back, and print the figures\n"
    "  --no-wake           post requests without waking the program, which then sees\n"
    "                      them at its next 1 ms poll\n"
    "  --help, --version\n"
    "\n"
    "Exit code: 0 when every frame was written and the program exited with 0; 1 for a bad\n"
    "option value or input, or a picture that could not be written; 2 for an unknown\n"
    "option, or when the program failed, ended early or stopped answering; 130 when\n"
    "interrupted.\n";

// The initial values describe a run without options. An empty level means the built-in one, an
// empty texturePack leaves the generated textures, an empty program means the one beside this
// tool, and a benchCount of 0 selects writing pictures.
struct Options {
    std::string level;
    // Kept in command-line order, which is also the order of the picture numbers. When empty, Run
    // renders the level's start pose instead.
    std::vector<CameraPose> poses;
    std::string out = "preview.bmp";
    bool overlay = false;
    std::string caption;
    // Kept apart from the text because `--caption ""` leaves the caption empty yet must still turn
    // the overlay on; fadeGiven does the same for `--fade 0`.
    bool captionGiven = false;
    uint32_t fade = 0;
    bool fadeGiven = false;
    std::string texturePack;
    std::string program;
    uint32_t timeoutMs = kDefaultTimeoutMs;
    uint32_t benchCount = 0;
    bool wake = true;
};

// Accepts a decimal number only if it fills the whole text: "12x" fails because strtoll stops at
// the x. The empty text is refused first, since strtoll would return 0 for it with `end` already
// at the terminator. `value` is left alone on failure.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
    if (*text == 0) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != 0 || v < low || v > high) return false;
    value = v;
    return true;
}

// Splits at the first two commas. "100,200,-1" has them at 3 and 7 and gives x 100, y 200 and
// angle 0xFFFFFFFF, whose low 9 bits are 511. A third comma stays in the last part and makes
// ParseNumber fail. `pose` changes only on success.
bool ParsePose(const std::string& text, CameraPose& pose) {
    size_t first = text.find(',');
    // A missing first comma is passed on as npos, so the one test below covers both commas.
    size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) return false;
    long long x = 0, y = 0, angle = 0;
    std::string a = text.substr(0, first), b = text.substr(first + 1, second - first - 1),
                c = text.substr(second + 1);
    // Positions must be inside the map; the angle may be any 32-bit value, since the
    // program keeps only its low 9 bits.
    if (!ParseNumber(a.c_str(), 0, kPreviewPositionLimit - 1, x) ||
        !ParseNumber(b.c_str(), 0, kPreviewPositionLimit - 1, y) ||
        !ParseNumber(c.c_str(), INT32_MIN, UINT32_MAX, angle)) {
        return false;
    }
    pose = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(angle)};
    return true;
}

int UsageError(const std::string& message) {
    ToolPrint(stderr, "taruk-preview: %s\n(taruk-preview --help lists the options)\n",
              Printable(message).c_str());
    return kExitUsage;
}

// A warning of one or more lines, each escaped: it may show the caption's own text.
void PrintWarning(const std::string& warning) {
    const std::string text = "warning: " + warning;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        ToolPrint(stderr, "%s%s\n", at == 0 ? "taruk-preview: " : "",
                  Printable(text.substr(at, end - at)).c_str());
        at = end + 1;
    }
}

// The options that take a value: each step gets the value (nullptr when the command
// line ends before it) and returns -1 when it is good, else the exit code to end with.
int TakeCamera(const char* v, Options& o) {
    CameraPose pose;
    if (v == nullptr || !ParsePose(v, pose)) {
        return UsageError("--camera needs X,Y,ANGLE with X and Y in 0.." +
                          std::to_string(kPreviewPositionLimit - 1));
    }
    o.poses.push_back(pose);
    return -1;
}

int TakeOut(const char* v, Options& o) {
    if (v == nullptr || *v == 0) return UsageError("--out needs a file name");
    ImageFormat format = ImageFormat::Bmp;
    std::string error;
    if (!ImageFormatForPath(v, format, error)) return UsageError(error);
    o.out = v;
    return -1;
}

int TakeCaption(const char* v, Options& o) {
    if (v == nullptr) return UsageError("--caption needs a text");
    std::string error;
    std::vector<std::string> warnings;
    if (!ConvertCaption(v, o.caption, error, warnings)) return UsageError(error);
    for (const std::string& w : warnings) PrintWarning(w);
    o.captionGiven = true;
    return -1;
}

int TakeFade(const char* v, Options& o) {
    long long n = 0;
    if (v == nullptr || !ParseNumber(v, 0, kPreviewMaxFade, n)) {
        return UsageError("--fade needs a level 0.." + std::to_string(kPreviewMaxFade));
    }
    o.fade = static_cast<uint32_t>(n);
    o.fadeGiven = true;
    return -1;
}

int TakeTextures(const char* v, Options& o) {
    if (v == nullptr) return UsageError("--textures needs a texture pack file");
    o.texturePack = v;
    return -1;
}

int TakeProgram(const char* v, Options& o) {
    if (v == nullptr || *v == 0) return UsageError("--taruk needs the program's path");
    o.program = v;
    return -1;
}

int TakeTimeout(const char* v, Options& o) {
    long long n = 0;
    if (v == nullptr || !ParseNumber(v, 1, 3600000, n)) {
        return UsageError("--timeout needs milliseconds, 1..3600000");
    }
    o.timeoutMs = static_cast<uint32_t>(n);
    return -1;
}

int TakeBench(const char* v, Options& o) {
    long long n = 0;
    if (v == nullptr || !ParseNumber(v, 1, 10000000, n)) {
        return UsageError("--bench needs a number of requests");
    }
    o.benchCount = static_cast<uint32_t>(n);
    return -1;
}

struct ValueOption {
    const char* name;
    int (*take)(const char* value, Options& o);
};

constexpr ValueOption kValueOptions[] = {
    {"--camera", TakeCamera},   {"--out", TakeOut},           {"--caption", TakeCaption},
    {"--fade", TakeFade},       {"--textures", TakeTextures}, {"--taruk", TakeProgram},
    {"--timeout", TakeTimeout}, {"--bench", TakeBench},
};

const ValueOption* FindValueOption(const std::string& arg) {
    for (const ValueOption& option : kValueOptions) {
        if (arg == option.name) return &option;
    }
    return nullptr;
}

// An argument that is not an option with a value: a flag, an unknown option or the
// level. Returns -1 when it is good, else the exit code to end with.
int TakeFlagOrLevel(const std::string& arg, Options& o) {
    if (arg == "-h" || arg == "--help") {
        ToolWrite(stdout, kUsage);
        return kExitOk;
    }
    if (arg == "--overlay") {
        o.overlay = true;
    } else if (arg == "--no-wake") {
        o.wake = false;
    } else if (arg == "--version") {
        PrintVersion("taruk-preview");
        return kExitOk;
    } else if (arg.size() > 1 && arg[0] == '-') {
        ToolPrint(stderr, "taruk-preview: unknown option '%s'\n", PrintableWord(arg).c_str());
        ToolWrite(stderr, kUsage);
        return kExitUnknownOption;
    } else if (o.level.empty()) {
        o.level = arg;
    } else {
        return UsageError("only one level file can be given (" + PrintableWord(o.level) + ", " +
                          PrintableWord(arg) + ")");
    }
    return -1;
}

// Returns -1 when the options are good, else the exit code to end with.
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        int code = -1;
        if (const ValueOption* option = FindValueOption(arg)) {
            const char* v = i + 1 < argc ? argv[++i] : nullptr;
            code = option->take(v, o);
        } else {
            code = TakeFlagOrLevel(arg, o);
        }
        if (code >= 0) return code;
    }
    if (o.captionGiven || o.fadeGiven) o.overlay = true;
    return -1;
}

// With several pictures, puts the index before the extension: "out/shot.png" with index 2 becomes
// "out/shot-002.png". A dot in a directory name or at the start of the file name does not count as
// an extension, so "a.b/shot" becomes "a.b/shot-002" and ".png" becomes ".png-002". The input
// check, the writing and the final report all call this with the same count, which keeps their
// names equal.
std::string PictureName(const std::string& out, size_t index, size_t count) {
    if (count == 1) return out;
    size_t slash = out.rfind('/');
    size_t dot = out.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        dot = out.size();
    }
    // Room for the dash, the 20 digits of the largest 64-bit index and the terminator. Three
    // digits are a minimum, so index 1000 gives "-1000".
    char number[24];
    std::snprintf(number, sizeof number, "-%03zu", index);
    return out.substr(0, dot) + number + out.substr(dot);
}

// An output picture that is one of the inputs is refused before anything runs.
bool OutputsSpareTheInputs(const Options& o, size_t pictures, std::string& error) {
    for (size_t i = 0; i < pictures; ++i) {
        if (!OutputSparesInputs(PictureName(o.out, i, pictures), {o.level, o.texturePack}, error)) {
            error += "; it would be overwritten";
            return false;
        }
    }
    return true;
}

// Turns a failed wait into a message and the tool's exit code.
int WaitFailure(PreviewSession& session, WaitOutcome outcome, const Options& o, const char* what) {
    switch (outcome) {
    case WaitOutcome::Interrupted:
        ToolPrint(stderr, "taruk-preview: interrupted; stopping the program\n");
        session.Kill();
        return kExitInterrupted;
    case WaitOutcome::TimedOut:
        ToolPrint(stderr, "taruk-preview: the program did not %s within %u ms; stopping it\n", what,
                  o.timeoutMs);
        session.Kill();
        return kExitProgram;
    case WaitOutcome::Ended:
        ToolPrint(stderr, "taruk-preview: the program %s before it could %s%s\n",
                  session.EndDescription().c_str(), what,
                  session.exitCode() == 2 ? " (it rejected the block or the request)" : "");
        return kExitProgram;
    case WaitOutcome::Done:
    case WaitOutcome::Idle: break;
    }
    return kExitOk;
}

// Sorts its own copy, so the caller's samples keep their order, and picks the nearest rank without
// interpolating. For 100 values and 0.99, 0.99 * 99 = 98.01 rounds to index 98, the second
// largest. `values` must not be empty, as size() - 1 would wrap; Run enters the benchmark only
// with a count above 0.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    return values[index];
}

// Idle latency (each request posted after the program has sat idle) and back-to-back
// throughput. Returns the exit code.
int RunBench(PreviewSession& session, const Options& o, const std::vector<CameraPose>& poses) {
    using Clock = std::chrono::steady_clock;
    uint8_t* block = session.block();
    auto micros = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };

    std::vector<double> latencies;
    latencies.reserve(o.benchCount);
    for (uint32_t i = 0; i < o.benchCount; ++i) {
        WriteCameraPose(poses[i % poses.size()], block);
        SleepMilliseconds(kBenchIdleMs);
        Clock::time_point start = Clock::now();
        session.Post(o.wake);
        WaitOutcome outcome = session.WaitForFrame(o.timeoutMs);
        if (outcome != WaitOutcome::Done) return WaitFailure(session, outcome, o, "answer");
        latencies.push_back(micros(Clock::now() - start));
    }

    Clock::time_point start = Clock::now();
    for (uint32_t i = 0; i < o.benchCount; ++i) {
        WriteCameraPose(poses[i % poses.size()], block);
        session.Post(o.wake);
        WaitOutcome outcome = session.WaitForFrame(o.timeoutMs);
        if (outcome != WaitOutcome::Done) return WaitFailure(session, outcome, o, "answer");
    }
    double totalUs = micros(Clock::now() - start);

    ToolPrint(stdout,
              "idle request to frame (%u requests, %s): min %.0f us, median %.0f us, "
              "99th percentile %.0f us, max %.0f us\n",
              o.benchCount, o.wake ? "woken" : "polled", Percentile(latencies, 0.0),
              Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0));
    ToolPrint(
        stdout, "back to back: %u frames in %.1f ms: %.0f frames per second, %.0f us per frame\n",
        o.benchCount, totalUs / 1000.0, o.benchCount / (totalUs / 1e6), totalUs / o.benchCount);
    return kExitOk;
}

// The scene of the level, its textures and the overlay; false, with error set, when an
// input cannot be read or an output picture would overwrite one.
bool LoadScene(const Options& o, PreviewScene& scene, std::string& error) {
    if (!OutputsSpareTheInputs(o, o.poses.empty() ? 1 : o.poses.size(), error)) return false;
    if (!LoadSceneLevel(o.level, scene, error)) return false;
    if (!o.texturePack.empty() && !LoadSceneTextures(o.texturePack, scene, error)) return false;
    scene.overlay = o.overlay;
    scene.caption = o.caption;
    scene.fade = o.fade;
    return true;
}

// One picture per pose, the first frame already answered. Returns the exit code; stop is
// set when the program stopped answering, and the run then ends with that code at once.
int WritePictures(PreviewSession& session, const Options& o, const std::vector<CameraPose>& poses,
                  bool& stop) {
    int code = kExitOk;
    std::string error;
    // Every picture, or none: each is written beside its name as it comes, and all
    // take their names once the last is complete.
    Image frame;
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
    frame.pixels.resize(kScreenPixels);
    FileBatch pictures;
    std::string failed;
    for (size_t i = 0; i < poses.size() && code == kExitOk; ++i) {
        if (i > 0) {
            WriteCameraPose(poses[i], session.block());
            session.Post(o.wake);
            WaitOutcome outcome = session.WaitForFrame(o.timeoutMs);
            if (outcome != WaitOutcome::Done) {
                stop = true;
                return WaitFailure(session, outcome, o, "answer");
            }
        }
        std::memcpy(frame.pixels.data(), session.block() + kPreviewFrameOffset, kPreviewFrameBytes);
        failed = PictureName(o.out, i, poses.size());
        std::vector<uint8_t> bytes;
        if (!EncodeImage(failed, frame, bytes, error) || !pictures.Add(failed, bytes, error)) {
            code = kExitUsage;
        }
    }
    if (code == kExitOk && !pictures.Commit(failed, error)) code = kExitUsage;
    if (code != kExitOk) {
        ToolPrint(stderr, "taruk-preview: cannot write %s: %s%s\n", Printable(failed).c_str(),
                  Printable(error).c_str(), poses.size() > 1 ? "; no picture was written" : "");
    } else {
        for (size_t i = 0; i < poses.size(); ++i) {
            ToolPrint(stdout, "%s: camera %u,%u,%u\n",
                      Printable(PictureName(o.out, i, poses.size())).c_str(), poses[i].x,
                      poses[i].y, poses[i].angle);
        }
    }
    return code;
}

int Run(const Options& o) {
    PreviewScene scene;
    std::string error;
    if (!LoadScene(o, scene, error)) {
        ToolPrint(stderr, "taruk-preview: %s\n", Printable(error).c_str());
        return kExitUsage;
    }
    std::vector<CameraPose> poses = o.poses;
    if (poses.empty()) poses.push_back(scene.startPose);
    std::string program = o.program.empty() ? ProgramBesideTool() : o.program;

    // Blocks of earlier runs killed before their program attached go first.
    RemoveStaleBlocks(kPreviewBlockPrefix);
    PreviewSession session;
    if (!session.Create(error)) {
        ToolPrint(stderr, "taruk-preview: %s\n", Printable(error).c_str());
        return kExitUsage;
    }
    // The first request is in place before the program starts: it answers as soon as
    // it has attached.
    WriteSceneFields(scene, session.block());
    WriteCameraPose(poses[0], session.block());
    session.Post(o.wake);
    if (!session.Start(program, error)) {
        ToolPrint(stderr, "taruk-preview: %s\n", Printable(error).c_str());
        return kExitUsage;
    }

    WaitOutcome outcome = session.WaitForFrame(o.timeoutMs);
    if (outcome != WaitOutcome::Done) return WaitFailure(session, outcome, o, "answer");
    // Attached: from here on the block needs no name, so nothing is left behind even if
    // this tool is killed outright.
    session.RemoveName();

    int code = kExitOk;
    if (o.benchCount > 0) {
        code = RunBench(session, o, poses);
    } else {
        bool stop = false;
        code = WritePictures(session, o, poses, stop);
        if (stop) return code;
    }
    if (code != kExitOk && session.ended()) return code;

    outcome = session.Quit(o.timeoutMs);
    if (outcome != WaitOutcome::Done) {
        int failure = WaitFailure(session, outcome, o, "end after being asked to quit");
        return code != kExitOk ? code : failure;
    }
    ToolPrint(stdout, "the program %s\n", session.EndDescription().c_str());
    if (code == kExitOk && session.exitCode() != 0) code = kExitProgram;
    return code;
}

} // namespace

int main(int argc, char** argv) {
    InstallLastResortHandler("taruk-preview");
    UseUtf8Arguments(argc, argv);
    Options options;
    int code = ParseOptions(argc, argv, options);
    if (code >= 0) return FinishToolOutput("taruk-preview", code);
    InstallInterruptHandlers();
    IgnoreFileSizeSignal();
    return FinishToolOutput("taruk-preview", Run(options));
}
