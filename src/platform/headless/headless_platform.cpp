// The headless backend: a virtual clock, keys and focus from a script, presented
// frames handed to a hook, sound calls recorded instead of played. Files and shared
// memory come from the posix layer, as for the program.
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace headless {
namespace {

struct InputRange {
    uint32_t first;
    uint32_t last;
    uint32_t keyMask;
    bool unfocused;
};

constexpr size_t kSoundCallBytes = sizeof("loop:") + platform::kSoundPathBytes;

struct State {
    uint32_t clock = 0;
    uint32_t sleepCalls = 0;
    uint32_t framesPresented = 0;
    uint32_t frameLimit = 0;
    bool closeRequested = false;
    bool windowUnavailable = false;
    bool windowOpen = false;
    bool timerPeriod = false;
    std::vector<InputRange> input;
    PresentHook presentHook;
    char soundCall[kSoundCallBytes] = "-";
    std::vector<std::string> reports;
    bool reportsToStderr = false;
    // The input of one frame, worked out once for the many key queries of a sample.
    uint32_t cachedFrame = 0;
    bool cacheValid = false;
    uint32_t cachedKeys = 0;
    bool cachedUnfocused = false;
};

State& S() {
    static State state;
    return state;
}

void ResolveFrameInput() {
    State& s = S();
    if (s.cacheValid && s.cachedFrame == s.framesPresented) return;
    uint32_t keys = 0;
    bool unfocused = false;
    for (const InputRange& r : s.input) {
        if (s.framesPresented < r.first || s.framesPresented > r.last) continue;
        keys |= r.keyMask;
        unfocused = unfocused || r.unfocused;
    }
    s.cachedFrame = s.framesPresented;
    s.cachedKeys = keys;
    s.cachedUnfocused = unfocused;
    s.cacheValid = true;
}

} // namespace

void Reset() {
    State& s = S();
    s.clock = 0;
    s.sleepCalls = 0;
    s.framesPresented = 0;
    s.frameLimit = 0;
    s.closeRequested = false;
    s.windowUnavailable = false;
    s.windowOpen = false;
    s.timerPeriod = false;
    s.input.clear();
    s.presentHook = nullptr;
    std::snprintf(s.soundCall, sizeof s.soundCall, "-");
    s.reports.clear();
    s.reportsToStderr = false;
    s.cacheValid = false;
}

void AddInput(uint32_t first, uint32_t last, uint32_t keyMask, bool unfocused) {
    S().input.push_back(InputRange{first, last, keyMask, unfocused});
    S().cacheValid = false;
}

void SetPresentHook(PresentHook hook) {
    S().presentHook = std::move(hook);
}
void SetFrameLimit(uint32_t frames) {
    S().frameLimit = frames;
}
void RequestClose() {
    S().closeRequested = true;
}
void SetWindowUnavailable(bool unavailable) {
    S().windowUnavailable = unavailable;
}
uint32_t Clock() {
    return S().clock;
}
void SetClock(uint32_t tick) {
    S().clock = tick;
}
uint32_t SleepCalls() {
    return S().sleepCalls;
}
uint32_t FramesPresented() {
    return S().framesPresented;
}
bool WindowOpen() {
    return S().windowOpen;
}
bool TimerPeriodActive() {
    return S().timerPeriod;
}
const char* LastSoundCall() {
    return S().soundCall;
}
const std::vector<std::string>& Reports() {
    return S().reports;
}
void SetReportsToStderr(bool on) {
    S().reportsToStderr = on;
}

} // namespace headless

namespace platform {

uint32_t TickCount() {
    return headless::S().clock;
}

void SleepMs(uint32_t ms) {
    headless::State& s = headless::S();
    s.clock += ms;
    s.sleepCalls += 1;
}

void TimerPeriodBegin() {
    headless::S().timerPeriod = true;
}
void TimerPeriodEnd() {
    headless::S().timerPeriod = false;
}

bool OpenMainWindow(const char*, const char*, int32_t, int32_t) {
    headless::State& s = headless::S();
    if (s.windowUnavailable) return false;
    s.windowOpen = true;
    // Every run starts at tick 0, so the frames of a run fall on the same ticks.
    s.clock = 0;
    return true;
}

bool PumpMessages() {
    const headless::State& s = headless::S();
    if (s.closeRequested) return true;
    return s.frameLimit != 0 && s.framesPresented >= s.frameLimit;
}

bool IsWindowInFront() {
    headless::ResolveFrameInput();
    return headless::S().windowOpen && !headless::S().cachedUnfocused;
}

void Present(const Framebuffer& frame) {
    headless::State& s = headless::S();
    if (s.presentHook) s.presentHook(frame, s.framesPresented);
    s.framesPresented += 1;
}

void CloseMainWindow() {
    headless::S().windowOpen = false;
}

bool IsKeyDown(Key key) {
    headless::ResolveFrameInput();
    return (headless::S().cachedKeys & headless::KeyBit(key)) != 0;
}

void PlaySoundFile(const char* enginePath, bool loop) {
    headless::State& s = headless::S();
    std::snprintf(s.soundCall, sizeof s.soundCall, "%s:%s", loop ? "loop" : "once",
                  enginePath != nullptr ? enginePath : "");
}

void StopSound() {
    std::snprintf(headless::S().soundCall, sizeof headless::S().soundCall, "-");
}

} // namespace platform

namespace platform {

void Report(const char* line) {
    headless::State& s = headless::S();
    s.reports.emplace_back(line);
    if (s.reportsToStderr) std::fprintf(stderr, "taruk: %s\n", line);
}

} // namespace platform
