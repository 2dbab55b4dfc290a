// SPDX-License-Identifier: MIT
// The key-tap latch: the keys are sampled once a frame, and a key that went down and up
// between two samples (a quick tap) would never be seen down. Each key-down message
// latches its virtual key; the next sample of that key counts it as down and clears the
// latch. A held key is down by its state anyway; losing the focus forgets the latches,
// as a key pressed elsewhere never counts.
#pragma once

#include <cstdint>

namespace win32_keys {

constexpr int32_t kVirtualKeyCount = 256;

struct KeyTaps {
    bool wentDown[kVirtualKeyCount] = {};
};

inline void NoteKeyDown(KeyTaps& taps, uint32_t virtualKey) {
    if (virtualKey < kVirtualKeyCount) taps.wentDown[virtualKey] = true;
}

// The key's sample: down now, or pressed since its last sample.
inline bool SampleKey(KeyTaps& taps, uint32_t virtualKey, bool downNow) {
    if (virtualKey >= kVirtualKeyCount) return downNow;
    const bool tapped = taps.wentDown[virtualKey];
    taps.wentDown[virtualKey] = false;
    return downNow || tapped;
}

inline void ForgetKeyTaps(KeyTaps& taps) {
    for (bool& k : taps.wentDown) k = false;
}

} // namespace win32_keys
