// SPDX-License-Identifier: MIT
// Controls of the headless backend for tests and taruk-replay: the virtual clock,
// the per-frame key and focus script, the hook that receives presented frames,
// and the record of the last sound call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Framebuffer;

namespace headless {

constexpr uint32_t KeyBit(platform::Key key) {
    return 1u << static_cast<uint32_t>(key);
}

// Back to the start: clock 0, no frames presented, no script (no key down, window
// in front), no hook, no frame limit, no sound call, the window closed and openable.
void Reset();

// Frames first..last (inclusive, numbered by the frames presented before them) get
// the keys of keyMask held, added to whatever earlier calls gave them; unfocused
// puts another window in front for those frames.
void AddInput(uint32_t first, uint32_t last, uint32_t keyMask, bool unfocused = false);

// A quick tap of the keys of keyMask: pressed and released again between the keyboard
// samples of frames frame-1 and frame, so that no sample finds them held. The program's
// backends count such a press in the next sample; this feeds one for a test. Key scripts
// never make taps.
void AddTap(uint32_t frame, uint32_t keyMask);

// Called inside Present with the picture and its frame number (0 for the first).
using PresentHook = std::function<void(const Framebuffer& frame, uint32_t frameNumber)>;
void SetPresentHook(PresentHook hook);

// Once this many frames have been presented, PumpMessages reports that the window
// was closed. 0 means no limit.
void SetFrameLimit(uint32_t frames);
// The next PumpMessages reports that the window was closed.
void RequestClose();
// Makes OpenMainWindow fail, as it does where no display exists.
void SetWindowUnavailable(bool unavailable);

uint32_t Clock(); // the virtual tick: 0 when the window opens, advanced only by SleepMs
void SetClock(uint32_t tick);
uint32_t SleepCalls();
uint32_t FramesPresented();
bool WindowOpen();
bool TimerPeriodActive();

// The last sound call: "-" before any and after a stop, "once:PATH" or "loop:PATH"
// with the path exactly as the engine passed it.
const char* LastSoundCall();

// Every line the engine reported through platform::Report since Reset, in order.
const std::vector<std::string>& Reports();
// Also writes each reported line to standard error after "taruk: ", as the program
// does (taruk-replay); off after Reset.
void SetReportsToStderr(bool on);

} // namespace headless
