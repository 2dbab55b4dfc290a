// SPDX-License-Identifier: MIT
// The headless backend: a virtual clock, keys and focus from a script, presented
// frames handed to a hook, sound calls recorded instead of played. Files and shared
// memory come from the posix layer, as for the program.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/shared/key_taps.h"

namespace headless {
namespace {

struct InputRange {
    uint32_t first;
    uint32_t last;
    uint32_t keyMask;
    bool unfocused;
};

// The script as a run of frames with one input each: the segment holds from `first` up
// to the next segment's first. Built once from the ranges, then walked with the frame
// counter, so a frame costs the same however long the script is.
struct InputSegment {
    uint32_t first;
    uint32_t keys;
    bool unfocused;
};

constexpr int kMaskBits = 32;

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
    std::vector<InputSegment> segments; // from `input`, rebuilt after it changes
    bool segmentsValid = false;
    size_t segmentCursor = 0; // the segment of the last frame looked up
    PresentHook presentHook;
    char soundCall[kSoundCallBytes] = "-";
    std::vector<std::string> reports;
    bool reportsToStderr = false;
    // The input of one frame, worked out once for the many key queries of a sample.
    uint32_t cachedFrame = 0;
    bool cacheValid = false;
    uint32_t cachedKeys = 0;
    bool cachedUnfocused = false;
    std::vector<std::pair<uint32_t, uint32_t>> taps; // (frame, keys) from AddTap
    taruk_platform::KeyTaps frameTaps;               // the taps the current sample counts
};

State& S() {
    static State state;
    return state;
}

// Where a key range starts (+1) or ends (-1).
struct RangeChange {
    uint64_t frame;
    int32_t step; // +1 starts the range, -1 ends it
    const InputRange* range;
};

// The key bits whose count of ranges holding them is above 0.
uint32_t HeldKeys(const int32_t (&holding)[kMaskBits]) {
    uint32_t keys = 0;
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (holding[bit] > 0) keys |= 1u << bit;
    }
    return keys;
}

// Applies the changes at changes[i]'s frame to the counts; returns the index after them.
size_t ApplyChanges(const std::vector<RangeChange>& changes, size_t i,
                    int32_t (&holding)[kMaskBits], int32_t& unfocusedHolding) {
    const uint64_t frame = changes[i].frame;
    for (; i < changes.size() && changes[i].frame == frame; ++i) {
        const InputRange& r = *changes[i].range;
        for (int bit = 0; bit < kMaskBits; ++bit) {
            if ((r.keyMask >> bit) & 1u) holding[bit] += changes[i].step;
        }
        if (r.unfocused) unfocusedHolding += changes[i].step;
    }
    return i;
}

// Each range starts holding its keys at `first` and stops after `last`; a count per key
// bit tells whether any range still holds it.
void BuildSegments(State& s) {
    std::vector<RangeChange> changes;
    changes.reserve(s.input.size() * 2);
    for (const InputRange& r : s.input) {
        changes.push_back({r.first, +1, &r});
        changes.push_back({uint64_t{r.last} + 1, -1, &r});
    }
    std::sort(changes.begin(), changes.end(),
              [](const RangeChange& a, const RangeChange& b) { return a.frame < b.frame; });
    int32_t holding[kMaskBits] = {};
    int32_t unfocusedHolding = 0;
    s.segments.clear();
    s.segments.push_back({0, 0, false});
    for (size_t i = 0; i < changes.size();) {
        const uint64_t frame = changes[i].frame;
        i = ApplyChanges(changes, i, holding, unfocusedHolding);
        if (frame > UINT32_MAX) break; // past the last frame that can be numbered
        const InputSegment next{static_cast<uint32_t>(frame), HeldKeys(holding),
                                unfocusedHolding > 0};
        InputSegment& last = s.segments.back();
        if (last.keys == next.keys && last.unfocused == next.unfocused) continue;
        if (last.first == next.first) {
            last = next;
        } else {
            s.segments.push_back(next);
        }
    }
    s.segmentCursor = 0;
    s.segmentsValid = true;
}

void ResolveFrameInput() {
    State& s = S();
    if (s.cacheValid && s.cachedFrame == s.framesPresented) return;
    if (!s.segmentsValid) BuildSegments(s);
    const uint32_t frame = s.framesPresented;
    size_t& at = s.segmentCursor;
    if (s.segments[at].first > frame) {
        // Back in time (a new run): find the segment again.
        at = static_cast<size_t>(
            std::upper_bound(s.segments.begin(), s.segments.end(), frame,
                             [](uint32_t f, const InputSegment& seg) { return f < seg.first; }) -
            s.segments.begin() - 1);
    }
    while (at + 1 < s.segments.size() && s.segments[at + 1].first <= frame) ++at;
    s.cachedFrame = frame;
    s.frameTaps.pressed = 0;
    for (const auto& [tapFrame, keys] : s.taps) {
        if (tapFrame == frame) s.frameTaps.pressed |= keys;
    }
    s.cachedKeys = s.segments[at].keys;
    s.cachedUnfocused = s.segments[at].unfocused;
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
    s.taps.clear();
    s.frameTaps = taruk_platform::KeyTaps{};
    s.segmentsValid = false;
    s.presentHook = nullptr;
    std::snprintf(s.soundCall, sizeof s.soundCall, "-");
    s.reports.clear();
    s.reportsToStderr = false;
    s.cacheValid = false;
}

void AddInput(uint32_t first, uint32_t last, uint32_t keyMask, bool unfocused) {
    S().input.push_back(InputRange{first, last, keyMask, unfocused});
    S().segmentsValid = false;
    S().cacheValid = false;
}

void AddTap(uint32_t frame, uint32_t keyMask) {
    S().taps.emplace_back(frame, keyMask);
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
    taruk_platform::EndKeySample(s.frameTaps);
}

void CloseMainWindow() {
    headless::S().windowOpen = false;
}

bool IsKeyDown(Key key) {
    headless::ResolveFrameInput();
    const headless::State& s = headless::S();
    return taruk_platform::SampledDown(s.frameTaps, key,
                                       (s.cachedKeys & headless::KeyBit(key)) != 0);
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
