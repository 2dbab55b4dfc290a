// SPDX-License-Identifier: MIT
// Key presses between two keyboard samples. The viewer looks at the keys once a frame;
// a quick tap can go down and up again between two looks and would never be seen. A
// backend notes every press as it arrives (a key-down event or message) and the next
// sample counts the key as down, whether it is still held or not. Held keys and
// releases are the backend's own key state, as before.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace taruk_platform {

struct KeyTaps {
    uint32_t pressed = 0; // bit n: platform::Key n went down since the last sample
};

constexpr uint32_t KeyTapBit(platform::Key key) {
    return 1u << static_cast<uint32_t>(key);
}

inline void NoteKeyPress(KeyTaps& taps, platform::Key key) {
    if (key < platform::Key::Count) taps.pressed |= KeyTapBit(key);
}

// What the sample reports for `key`: held now, or pressed since the last sample.
inline bool SampledDown(const KeyTaps& taps, platform::Key key, bool heldNow) {
    return heldNow || (key < platform::Key::Count && (taps.pressed & KeyTapBit(key)) != 0);
}

// The frame's sample is over: its presses have been counted.
inline void EndKeySample(KeyTaps& taps) {
    taps.pressed = 0;
}

} // namespace taruk_platform
