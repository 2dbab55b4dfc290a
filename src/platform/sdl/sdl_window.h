// SPDX-License-Identifier: MIT
// What the program's command line and key-binding file set in its SDL window: the
// window size and fullscreen, the scaling, vsync, mouse turning (their rules are shared
// with the other window backends), the keys of each action and the recording of a
// session. None of it changes a frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shared/key_bindings.h"
#include "platform/shared/window_rules.h"

namespace sdl_window {

using taruk_platform::ChooseWindowScale;
using taruk_platform::kDefaultScale;
using taruk_platform::MouseTurn;
using taruk_platform::TakeMouseTurn;
using Settings = taruk_platform::WindowSettings;

// Both take effect when the window opens.
void Configure(const Settings& settings);
void SetKeyBindings(const KeyBindings& bindings);

// From now on every frame's keys go to the file. False with `error` when it cannot be
// written; StopRecording finishes it (false when a write failed).
bool StartRecording(const char* path, const char* level, std::string& error);
// `lastState` (may be nullptr) closes the file as a comment: the state after the last
// frame, which a replay of the file reaches too.
bool StopRecording(const char* lastState);

// Called in every Present with the number of frames presented before it.
using PresentObserver = void (*)(uint32_t frameNumber);
void SetPresentObserver(PresentObserver observer);

} // namespace sdl_window
