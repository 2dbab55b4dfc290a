// SPDX-License-Identifier: MIT
// What the program's command line and key-binding file set in its Windows window, and
// how the window's parts reach each other: the window procedure hands key messages and
// mouse motion to the keyboard (win32_keys.cpp) and asks it which keys quit; the
// messages (win32_report.cpp) show in the window once it is open.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/shared/key_bindings.h"
#include "platform/shared/window_rules.h"

namespace win32_window {

// Both take effect when the window opens.
void Configure(const taruk_platform::WindowSettings& settings);
void SetKeyBindings(const KeyBindings& bindings);

// From now on every frame's keys go to the file, as on Linux. False with `error` when it
// cannot be written; StopRecording finishes it (false when a write failed).
bool StartRecording(const char* path, const char* level, std::string& error);
bool StopRecording(const char* lastState);

// Called in every Present with the number of frames presented before it.
using PresentObserver = void (*)(uint32_t frameNumber);
void SetPresentObserver(PresentObserver observer);

HWND Window(); // nullptr until the window is open
const taruk_platform::WindowSettings& Settings();

} // namespace win32_window

namespace win32_keys {

// The virtual keys of the bindings, worked out when the window opens.
void ResolveKeys(const KeyBindings& bindings);
// A WM_KEYDOWN or WM_SYSKEYDOWN, for the tap latch.
void NoteKeyMessage(WPARAM virtualKey, LPARAM flags);
// True when the key of this WM_KEYDOWN is a quit key.
bool IsQuitKey(WPARAM virtualKey, LPARAM flags);
// Focus gained or lost: the mouse is taken or released, the taps forgotten.
void FocusChanged(bool focused);
void AddMouseMotion(int32_t dx);
// The frame's keyboard sample is over: its keys (for the recording) and whether the
// window was in front, then the next sample starts.
void EndFrameSample(uint32_t& keyMask, bool& unfocused);

} // namespace win32_keys

namespace win32_report {

// Messages go to a box and the title as well as standard error (always when standard
// error goes nowhere).
void Configure(bool notify);
bool StandardErrorIsValid();
// The window is open: the box with the messages reported so far, if any.
void WindowOpened(HWND window, const char* title);
// Once per pumping of the messages: the title's message expires.
void Tick();

} // namespace win32_report
