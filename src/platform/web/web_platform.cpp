// SPDX-License-Identifier: MIT
// The browser backend of the platform seam: the page's clock (or taruk-replay's
// virtual one in the test mode), the canvas, keys and focus from the page's events,
// scene sounds through Web Audio, messages in the line under the canvas, and files in
// the page's memory file system (reading through the posix layer's case-blind lookup).
#include <emscripten.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/posix/posix_paths.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_logic.h"
#include "render/frame.h"

// The page's side (taruk_page.js defines TarukPage before the program starts).
EM_JS(void, JsPresent, (const uint8_t* rgba), { TarukPage.present(rgba); })
EM_JS(void, JsReport, (const char* line), { TarukPage.report(UTF8ToString(line)); })
EM_JS(void, JsPlaySound, (const uint8_t* bytes, size_t n, int loop, const char* path),
      { TarukPage.playSound(HEAPU8.slice(bytes, bytes + n), loop != 0, UTF8ToString(path)); })
EM_JS(void, JsStopSound, (), { TarukPage.stopSound(); })
EM_JS(void, JsDownload, (const uint8_t* bytes, size_t n, const char* name),
      { TarukPage.download(HEAPU8.slice(bytes, bytes + n), UTF8ToString(name)); })
EM_JS(double, JsNow, (), { return performance.now(); })

namespace web {
namespace {

constexpr size_t kSoundCallBytes = sizeof("loop:") + platform::kSoundPathBytes;
constexpr uint64_t kMaxSoundFileBytes = uint64_t{64} << 20; // as the desktop's limit
constexpr uint32_t kEscBit = headless::KeyBit(platform::Key::Esc);

struct State {
    bool scripted = false;
    std::vector<ScriptRange> script;
    uint32_t frameLimit = 0;
    uint32_t virtualClock = 0;
    uint32_t framesPresented = 0;
    bool windowOpen = false;
    KeyLatch keys;
    bool inFront = true;
    bool escPressed = false;
    char soundCall[kSoundCallBytes] = "-";
    bool offerDownloads = false;
};

State& S() {
    static State state;
    return state;
}

// The scripted keys of the frame about to be presented: every range that covers it adds up.
uint32_t ScriptKeys(const State& s, bool& unfocused) {
    uint32_t keys = 0;
    unfocused = false;
    for (const ScriptRange& r : s.script) {
        if (s.framesPresented < r.first || s.framesPresented > r.last) continue;
        keys |= r.keyMask;
        unfocused = unfocused || r.unfocused;
    }
    return keys;
}

uint8_t g_rgba[kScreenPixels * 4];
std::vector<uint8_t> g_soundBytes; // the file handed to the page, read afresh each call

// The whole file at an engine path, or false (silence, as on the desktop).
bool ReadWhole(const char* enginePath, std::vector<uint8_t>& out) {
    platform::File file;
    if (!platform::FileOpenRead(enginePath, file)) return false;
    uint64_t size = 0;
    bool ok = platform::FileSize(file, size) && size <= kMaxSoundFileBytes;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = platform::FileRead(file, out.data(), out.size()) == static_cast<int64_t>(size);
    }
    platform::FileClose(file);
    return ok;
}

} // namespace

void BeginRun(bool scripted, const std::vector<ScriptRange>& script, uint32_t frameLimit) {
    State& s = S();
    s.scripted = scripted;
    s.script = script;
    s.frameLimit = frameLimit;
    s.virtualClock = 0;
    s.framesPresented = 0;
    s.escPressed = false;
    ReleaseAll(s.keys);
    std::snprintf(s.soundCall, sizeof s.soundCall, "-");
}

bool Scripted() {
    return S().scripted;
}
uint32_t FramesPresented() {
    return S().framesPresented;
}
bool FrameLimitReached() {
    const State& s = S();
    return s.frameLimit != 0 && s.framesPresented >= s.frameLimit;
}

void OnKey(uint32_t keyBits, bool down) {
    State& s = S();
    if (s.scripted) return;
    if (down) {
        KeyPressed(s.keys, keyBits);
        if ((keyBits & kEscBit) != 0 && s.inFront) s.escPressed = true;
    } else {
        KeyReleased(s.keys, keyBits);
    }
}

void OnFocus(bool inFront) {
    State& s = S();
    s.inFront = inFront;
    if (!inFront) ReleaseAll(s.keys); // their key-ups go to whatever has the focus now
}

void EndKeySample() {
    EndSample(S().keys);
}

bool TakeEscPressed() {
    const bool pressed = S().escPressed;
    S().escPressed = false;
    return pressed;
}

const char* LastSoundCall() {
    return S().soundCall;
}

void SetOfferDownloads(bool on) {
    S().offerDownloads = on;
}

} // namespace web

namespace platform {

uint32_t TickCount() {
    const web::State& s = web::S();
    if (s.scripted) return s.virtualClock;
    // Whole milliseconds of the page's clock, wrapping at 2^32 as the desktop's tick does.
    const double now = JsNow();
    return static_cast<uint32_t>(static_cast<uint64_t>(now));
}

void SleepMs(uint32_t ms) {
    // The page never blocks: only the virtual clock moves, and a live frame loop waits
    // for the next animation frame instead.
    web::State& s = web::S();
    if (s.scripted) s.virtualClock += ms;
}

void TimerPeriodBegin() {}
void TimerPeriodEnd() {}

bool OpenMainWindow(const char*, const char*, int32_t, int32_t) {
    web::State& s = web::S();
    s.windowOpen = true;
    s.virtualClock = 0; // as taruk-replay: every run's frames fall on the same ticks
    return true;
}

bool PumpMessages() {
    web::State& s = web::S();
    if (s.scripted) return web::FrameLimitReached();
    return web::TakeEscPressed();
}

bool IsWindowInFront() {
    const web::State& s = web::S();
    if (!s.windowOpen) return false;
    if (!s.scripted) return s.inFront;
    bool unfocused = false;
    web::ScriptKeys(s, unfocused);
    return !unfocused;
}

void Present(const Framebuffer& frame) {
    for (int32_t i = 0; i < kScreenPixels; ++i) {
        const uint32_t p = frame.pixels[i];
        web::g_rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        web::g_rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        web::g_rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        web::g_rgba[i * 4 + 3] = 0xFF;
    }
    JsPresent(web::g_rgba);
    web::S().framesPresented += 1;
}

void CloseMainWindow() {
    web::S().windowOpen = false;
}

bool IsKeyDown(Key key) {
    const web::State& s = web::S();
    const uint32_t bit = headless::KeyBit(key);
    if (s.scripted) {
        bool unfocused = false;
        return (web::ScriptKeys(s, unfocused) & bit) != 0;
    }
    return (web::SampleKeys(s.keys) & bit) != 0;
}

void PlaySoundFile(const char* enginePath, bool loop) {
    web::State& s = web::S();
    std::snprintf(s.soundCall, sizeof s.soundCall, "%s:%s", loop ? "loop" : "once",
                  enginePath != nullptr ? enginePath : "");
    // A scripted run records the call only, as taruk-replay does.
    if (s.scripted || enginePath == nullptr) return;
    if (!web::ReadWhole(enginePath, web::g_soundBytes)) {
        JsStopSound(); // the call still replaces what plays
        return;
    }
    JsPlaySound(web::g_soundBytes.data(), web::g_soundBytes.size(), loop ? 1 : 0, enginePath);
}

void StopSound() {
    web::State& s = web::S();
    std::snprintf(s.soundCall, sizeof s.soundCall, "-");
    if (!s.scripted) JsStopSound();
}

void Report(const char* line) {
    JsReport(line);
}

bool FileReplace(const char* enginePath, const void* a, size_t na, const void* b, size_t nb) {
    char path[PATH_MAX];
    if (!taruk_posix::ResolveEnginePath(enginePath, path, sizeof path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // The memory file system never fails half-way, but a temporary beside the target
    // still keeps the old file whole if it ever does.
    char temporary[PATH_MAX + 8];
    std::snprintf(temporary, sizeof temporary, "%s.part", path);
    FILE* f = std::fopen(temporary, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(a, 1, na, f) == na && std::fwrite(b, 1, nb, f) == nb;
    if (std::fclose(f) != 0 || !written || std::rename(temporary, path) != 0) {
        std::remove(temporary);
        return false;
    }
    if (web::S().offerDownloads) {
        // The picture the user asked for goes to their disk as a download.
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(a),
                                   static_cast<const uint8_t*>(a) + na);
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(b),
                     static_cast<const uint8_t*>(b) + nb);
        const char* slash = std::strrchr(path, '/');
        JsDownload(bytes.data(), bytes.size(), slash != nullptr ? slash + 1 : path);
    }
    return true;
}

// A page has no shared memory with another process and no other process to watch:
// the preview link is the desktop's.
bool SharedMemoryOpen(const char*, size_t, SharedMemory&) {
    errno = ENOSYS;
    return false;
}
bool SharedMemoryCreate(const char*, size_t, SharedMemory&) {
    errno = ENOSYS;
    return false;
}
void SharedMemoryClose(SharedMemory& memory) {
    memory = SharedMemory{};
}
bool SharedMemoryRemove(const char*) {
    return false;
}
bool SharedMemoryGuarded(const SharedMemory&, void (*body)(void*), void* context) {
    body(context);
    return true;
}
bool ProcessWatchOpen(uint32_t, ProcessWatch&) {
    errno = ENOSYS;
    return false;
}
bool ProcessHasEnded(const ProcessWatch&) {
    return true;
}
void ProcessWatchClose(ProcessWatch& watch) {
    watch = ProcessWatch{};
}
void WaitForWordChange(const uint32_t*, uint32_t, uint32_t) {}
void WakeWordWaiters(const uint32_t*) {}

} // namespace platform
