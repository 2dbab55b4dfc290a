// SPDX-License-Identifier: MIT
// Controls of the browser backend for the page's entry (web_main.cpp): the clock in
// use, the key script of the test mode, the keys and focus the page reports, the last
// sound call and the frames presented.
#pragma once

#include <cstdint>
#include <vector>

namespace web {

// Frames first..last (inclusive, numbered by the frames presented before them) hold
// keyMask; unfocused puts the page out of focus for them. The test mode's script.
struct ScriptRange {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t keyMask = 0;
    bool unfocused = false;
};

// A new run: no frame presented, no sound call. Scripted runs take keys and focus from
// the ranges and keep the virtual clock of taruk-replay (0 when the window opens, moved
// only by SleepMs); live runs read the keyboard and the page's clock. frameLimit ends a
// scripted run once that many frames are presented (0: no limit).
void BeginRun(bool scripted, const std::vector<ScriptRange>& script, uint32_t frameLimit);
bool Scripted();
uint32_t FramesPresented();
bool FrameLimitReached();

// From the page's key and focus events (live runs only).
void OnKey(uint32_t keyBits, bool down);
void OnFocus(bool inFront);
// After each frame's keyboard sample: taps shorter than a frame have been seen.
void EndKeySample();
// True once Esc went down since the last call: the page's key-down ends the run as the
// desktop's window message does.
bool TakeEscPressed();

// "-", "once:PATH" or "loop:PATH", as taruk-replay's trace writes the last sound call.
const char* LastSoundCall();

// The screenshot writer tells the page to offer the file as a download.
void SetOfferDownloads(bool on);

} // namespace web
