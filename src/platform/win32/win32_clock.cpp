// SPDX-License-Identifier: MIT
// Time on kernel32 and winmm: the millisecond tick count, sleeping, and the 1 ms
// system timer period that makes the frame loop's 1 ms sleeps short.
#include <windows.h>

#include <mmsystem.h>

#include "platform/platform.h"

namespace {
constexpr UINT kTimerPeriodMs = 1;
}

namespace platform {

uint32_t TickCount() {
    return GetTickCount();
}
void SleepMs(uint32_t ms) {
    Sleep(ms);
}
void TimerPeriodBegin() {
    timeBeginPeriod(kTimerPeriodMs);
}
void TimerPeriodEnd() {
    timeEndPeriod(kTimerPeriodMs);
}

} // namespace platform
