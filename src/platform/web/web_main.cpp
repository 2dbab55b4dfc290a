// SPDX-License-Identifier: MIT
// The page's entry: the functions taruk_page.js calls (start a run, keys and focus,
// dropped files, level links, the test mode's frame and state) and the frame loop on
// the browser's animation frames. A run is what the desktop program's start is: a fresh
// engine, the start order, the frame loop and the shutdown; every new level the page
// opens (a drop, a link) starts one, as `taruk-replay LEVEL` would.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/running_level.h"
#include "platform/platform.h"
#include "platform/posix/posix_paths.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_logic.h"
#include "replay/replay_args.h"
#include "shell/shell.h"
#include "shell/state_line.h"
#include "world/level_loader.h"

EM_JS(void, JsRunEnded, (int scripted), { TarukPage.runEnded(scripted != 0); })

namespace {

constexpr double kScriptedSliceMs = 30; // frames run back to back, the page kept responsive
constexpr char kLinkLevelPath[] = "assets\\link.dat";
constexpr size_t kMaxLevelBytes = 64 * 1024; // far above the largest valid level file

Engine g_engine;

struct Page {
    bool scripted = false;
    uint32_t frames = 0;
    std::vector<web::ScriptRange> script;
    bool running = false;
    bool loopStarted = false;
    // The level open now, by the name the run opened it or a portal led to it ("": the
    // default level): what Share sends and a dropped pack starts again.
    char openLevel[kCommandArgumentBytes] = {};
    char lastPending[kLevelNameBytes] = {}; // the world's last level-change name seen
    char stateLine[sizeof(StateLine) + 256] = {};
    std::vector<uint8_t> buffer; // bytes handed to the page
    std::string text;            // text handed to the page
};

Page g_page;

void EndRun() {
    if (!g_page.running) return;
    g_page.running = false;
    Shutdown(g_engine);
    JsRunEnded(g_page.scripted ? 1 : 0);
}

// Follows the level changes of the frame just run: a new destination name whose load is
// over (not still fading out) is the open level when it loaded (a failed load starts the
// countdown of the "cannot load" line instead).
void FollowLevelChange() {
    const WorldState& w = g_engine.world;
    if (w.transitionState == TransitionState::FadingOut) return;
    if (std::strncmp(w.pendingName, g_page.lastPending, sizeof g_page.lastPending) == 0) return;
    std::memcpy(g_page.lastPending, w.pendingName, sizeof g_page.lastPending);
    if (w.loadErrorFrames == 0) {
        std::snprintf(g_page.openLevel, sizeof g_page.openLevel, "%s", w.pendingName);
    }
}

// One turn of the shell's frame loop; true when a frame ran.
bool LoopStep() {
    ShellState& s = g_engine.shell;
    if (!s.running) {
        EndRun();
        return false;
    }
    if (platform::PumpMessages()) {
        s.running = false;
        EndRun();
        return false;
    }
    const uint32_t now = platform::TickCount();
    if (!web::FrameDue(now, s.lastFrameTick, s.frameIntervalMs)) {
        platform::SleepMs(1); // moves the virtual clock; the page's clock moves by itself
        return false;
    }
    s.lastFrameTick = now;
    RunFrame(g_engine);
    web::EndKeySample();
    FollowLevelChange();
    const StateLine line =
        TakeStateLine(g_engine, web::FramesPresented() - 1, web::LastSoundCall());
    FormatStateLine(line, g_engine.shell.fps, g_page.stateLine, sizeof g_page.stateLine);
    return true;
}

void AnimationFrame() {
    if (!g_page.running) return;
    if (!g_page.scripted) {
        LoopStep();
        return;
    }
    const double start = emscripten_get_now();
    while (g_page.running && emscripten_get_now() - start < kScriptedSliceMs) LoopStep();
}

// A fresh engine on `argument` (nullptr: the default level), started as the program starts.
void StartRun(const char* argument) {
    if (g_page.running) {
        g_page.running = false;
        Shutdown(g_engine);
    }
    std::destroy_at(&g_engine);
    std::construct_at(&g_engine);
    TakeFirstArgument(argument, g_engine.commandArgument);
    std::snprintf(g_page.openLevel, sizeof g_page.openLevel, "%s", g_engine.commandArgument);
    g_page.lastPending[0] = 0;
    g_page.stateLine[0] = 0;
    web::BeginRun(g_page.scripted, g_page.script, g_page.frames);
    web::SetOfferDownloads(!g_page.scripted);
    CreateMainWindow(g_engine); // a page always has its canvas
    g_page.running = true;
    if (!g_page.loopStarted) {
        g_page.loopStarted = true;
        emscripten_set_main_loop(AnimationFrame, 0, false); // on requestAnimationFrame
    }
}

// Creates every missing directory of a relative path ("assets/sounds/x.wav").
void MakeParentDirectories(const char* path) {
    char dir[PATH_MAX];
    std::snprintf(dir, sizeof dir, "%s", path);
    for (char* p = dir; *p != 0; ++p) {
        if (*p != '/') continue;
        *p = 0;
        mkdir(dir, 0755);
        *p = '/';
    }
}

bool WriteFile(const char* path, const uint8_t* data, size_t n) {
    MakeParentDirectories(path);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

void ReportLine(const std::string& line) {
    platform::Report(line.c_str());
}

} // namespace

extern "C" {

// Sets the page up: the test mode when `scripted` (taruk-replay's --frames text and key
// script), and with startNow the first run on `level` (empty: the default level). 0 when
// it is set up; 1 when the test mode's parameters are wrong (reported).
EMSCRIPTEN_KEEPALIVE int taruk_start(const char* level, int scripted, const char* frames,
                                     const char* keys, int startNow) {
    g_page.scripted = scripted != 0;
    g_page.script.clear();
    g_page.frames = 0;
    if (g_page.scripted) {
        ReplayOptions options;
        std::string error;
        const char* argv[] = {"taruk-replay", "--frames", frames};
        std::vector<ScriptLine> lines;
        if (!ParseReplayArguments(3, argv, options, error) ||
            !ParseKeyScript(keys, "keys", lines, error)) {
            ReportLine("test mode: " + error);
            return 1;
        }
        g_page.frames = options.frames;
        for (const ScriptLine& l : lines) {
            g_page.script.push_back({l.frames.first, l.frames.last, l.keyMask, l.unfocused});
        }
    }
    // A link's level starts the first run instead, once the page has unpacked it.
    if (startNow != 0) StartRun(level != nullptr && level[0] != 0 ? level : nullptr);
    return 0;
}

EMSCRIPTEN_KEEPALIVE void taruk_key(uint32_t keyBits, int down) {
    web::OnKey(keyBits, down != 0);
}

EMSCRIPTEN_KEEPALIVE void taruk_focus(int inFront) {
    web::OnFocus(inFront != 0);
}

EMSCRIPTEN_KEEPALIVE int taruk_running() {
    return g_page.running ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const uint32_t* taruk_frame() {
    return g_engine.frame.pixels;
}

EMSCRIPTEN_KEEPALIVE const char* taruk_state() {
    return g_page.stateLine;
}

// A buffer of n bytes for the page to fill before the call that takes it.
EMSCRIPTEN_KEEPALIVE uint8_t* taruk_buffer(size_t n) {
    g_page.buffer.assign(n, 0);
    return g_page.buffer.data();
}

// The dropped file in the buffer, put under assets/. Returns 0 for a level (its engine
// path is then taruk_text()), 1 for another file, 2 for a sound or a pack (a new run
// takes them in), -1 when it was refused or could not be written (reported).
EMSCRIPTEN_KEEPALIVE int taruk_drop_file(const char* droppedPath) {
    char destination[PATH_MAX];
    web::DropKind kind = web::DropKind::Other;
    if (!web::DropDestination(droppedPath, destination, sizeof destination, kind)) {
        ReportLine(std::string("cannot take the dropped file '") + droppedPath +
                   "': its name cannot be used under assets/");
        return -1;
    }
    // Put where the case-blind lookup finds it: an existing "Sounds" folder or file of
    // the same name in another letter case is reused, never doubled.
    std::string enginePath = destination;
    for (char& c : enginePath) {
        if (c == '/') c = '\\';
    }
    char local[PATH_MAX];
    if (!taruk_posix::ResolveEnginePath(enginePath.c_str(), local, sizeof local) ||
        !WriteFile(local, g_page.buffer.data(), g_page.buffer.size())) {
        ReportLine(std::string("cannot write the dropped file ") + destination + ": " +
                   std::strerror(errno));
        return -1;
    }
    g_page.text = enginePath;
    if (kind == web::DropKind::Level) return 0;
    return kind == web::DropKind::Other ? 1 : 2;
}

// A new run on an engine path (a dropped level) or, for an empty one, on the level open
// now (after a dropped pack or sound).
EMSCRIPTEN_KEEPALIVE void taruk_open(const char* enginePath) {
    if (enginePath == nullptr || enginePath[0] == 0) {
        const std::string current = g_page.openLevel;
        StartRun(current.empty() ? nullptr : current.c_str());
        return;
    }
    StartRun(enginePath);
}

// The level bytes of a link, decompressed by the page, in the buffer; `failure` is the
// page's reason when there are none. Either way the run shows what the desktop shows
// for a level that does not load: the built-in level and why.
EMSCRIPTEN_KEEPALIVE void taruk_open_link(const char* failure) {
    if (failure != nullptr && failure[0] != 0) {
        StartRun(nullptr);
        BuildDefaultLevel(g_engine);
        ReportLine(std::string("cannot load the level in the link: ") + failure +
                   "; showing the built-in level");
        return;
    }
    char local[PATH_MAX];
    taruk_posix::ResolveEnginePath(kLinkLevelPath, local, sizeof local);
    if (g_page.buffer.size() > kMaxLevelBytes ||
        !WriteFile(local, g_page.buffer.data(), g_page.buffer.size())) {
        StartRun(nullptr);
        BuildDefaultLevel(g_engine);
        ReportLine("cannot load the level in the link: larger than a level can be; showing "
                   "the built-in level");
        return;
    }
    StartRun(kLinkLevelPath);
}

// The link text's bytes into the buffer, for the page to decompress: their count, or
// -1 when the text is not base64url (no padding).
EMSCRIPTEN_KEEPALIVE int taruk_link_decode(const char* text) {
    const size_t n = std::strlen(text);
    g_page.buffer.assign(n, 0);
    size_t written = 0;
    if (!web::Base64UrlDecode(text, n, g_page.buffer.data(), g_page.buffer.size(), written)) {
        g_page.buffer.clear();
        return -1;
    }
    g_page.buffer.resize(written);
    return static_cast<int>(written);
}

// The buffer as base64url text, for the page's address.
EMSCRIPTEN_KEEPALIVE const char* taruk_link_encode() {
    g_page.text.assign(web::Base64UrlEncodedLength(g_page.buffer.size()) + 1, '\0');
    web::Base64UrlEncode(g_page.buffer.data(), g_page.buffer.size(), g_page.text.data(),
                         g_page.text.size());
    return g_page.text.c_str();
}

// The file of the level the run opened, in the buffer, when it passes the loader's
// checks: its byte count; 0 for the built-in level (no file, or one that did not load).
EMSCRIPTEN_KEEPALIVE int taruk_share_source() {
    const char* name = g_page.openLevel[0] != 0 ? g_page.openLevel : kDefaultLevel;
    char path[kResolvedPathBytes] = {};
    uint32_t length = 0;
    if (!ResolveLevelPath(name, path, length)) return 0;
    static LoaderStaging staging;
    StagedLevel staged;
    if (CheckLevelFile(path, staging, kUseStartPose, 0, 0, staged).error != LevelError::None) {
        return 0;
    }
    platform::File file;
    if (!platform::FileOpenRead(path, file)) return 0;
    uint64_t size = 0;
    bool ok = platform::FileSize(file, size) && size <= kMaxLevelBytes;
    if (ok) {
        g_page.buffer.assign(static_cast<size_t>(size), 0);
        ok = platform::FileRead(file, g_page.buffer.data(), g_page.buffer.size()) ==
             static_cast<int64_t>(size);
    }
    platform::FileClose(file);
    return ok ? static_cast<int>(g_page.buffer.size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* taruk_buffer_data() {
    return g_page.buffer.data();
}

EMSCRIPTEN_KEEPALIVE const char* taruk_text() {
    return g_page.text.c_str();
}

} // extern "C"

int main() {
    // The page starts the first run once it has read its address (taruk_start).
    return 0;
}
