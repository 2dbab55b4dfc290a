// SPDX-License-Identifier: MIT
// Which of the engine's keys (platform::Key) each bound key stands for. The engine asks
// for W and Up apart, so the default pair of an action (W and Up for forward) keeps a
// slot for each; a line of the key-binding file puts all its keys on the first slot.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/shared/key_bindings.h"

namespace taruk_platform {

struct ActionSlots {
    platform::Key first;
    platform::Key second; // Key::Count: none
};
constexpr ActionSlots kActionSlots[kActionCount] = {
    {platform::Key::W, platform::Key::Up},       {platform::Key::S, platform::Key::Down},
    {platform::Key::A, platform::Key::Count},    {platform::Key::D, platform::Key::Count},
    {platform::Key::Left, platform::Key::Count}, {platform::Key::Right, platform::Key::Count},
    {platform::Key::E, platform::Key::Space},    {platform::Key::Shift, platform::Key::Count},
    {platform::Key::M, platform::Key::Count},    {platform::Key::F12, platform::Key::Count},
    {platform::Key::C, platform::Key::Count},    {platform::Key::Tab, platform::Key::Count},
    {platform::Key::Esc, platform::Key::Count},
};

// Calls add(slot, key) for every bound key of every action.
template <typename Add> void ForEachBoundKey(const KeyBindings& bindings, Add add) {
    for (int32_t a = 0; a < kActionCount; ++a) {
        const ActionKeys& keys = bindings.actions[a];
        const ActionSlots slots = kActionSlots[a];
        for (int32_t i = 0; i < keys.count; ++i) {
            const bool ownSlot = keys.line == 0 && i == 1 && slots.second != platform::Key::Count;
            add(ownSlot ? slots.second : slots.first, keys.keys[i]);
        }
    }
}

} // namespace taruk_platform
