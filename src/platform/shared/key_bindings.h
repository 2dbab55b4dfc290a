// SPDX-License-Identifier: MIT
// The key-binding file of the program: which physical keys do each action of the
// keys table. Plain text, one "ACTION = KEY [KEY...]" a line; this part only reads
// the text and the file (no window system); each window backend turns the result into
// its own key codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class BindAction : uint8_t {
    Forward,
    Back,
    StrafeLeft,
    StrafeRight,
    TurnLeft,
    TurnRight,
    Use,
    Run,
    Minimap,
    Screenshot,
    Scene,
    Skip,
    Quit,
    Count
};
constexpr int32_t kActionCount = static_cast<int32_t>(BindAction::Count);
constexpr int32_t kMaxKeysPerAction = 4;

// A physical key as a USB HID usage number, which is also SDL's scancode. A letter
// key keeps its letter: it means the key that types it on the current layout.
struct BoundKey {
    uint16_t scancode = 0;
    char letter = 0; // 'a'..'z', or 0
};

struct ActionKeys {
    BoundKey keys[kMaxKeysPerAction];
    int32_t count = 0;
    int32_t line = 0; // the file's line that bound it; 0: the default keys
};

struct KeyBindings {
    ActionKeys actions[kActionCount];
};

KeyBindings DefaultKeyBindings();
const char* ActionName(BindAction action); // as written in the file: "strafe-left"
// The file's name for a key ("Left Shift" is "LShift"); nullptr for none.
const char* KeyName(uint16_t scancode);

// Applies the lines of `text` over `bindings`. A line with an error is left out (its
// action keeps what it had) and described in `errors` as "LINE: what is wrong".
void ParseKeyBindings(const std::string& text, KeyBindings& bindings,
                      std::vector<std::string>& errors);

// The bindings of the file at `path` over the defaults; no file (or an empty path) gives
// the defaults. Every line left out is reported with its number, one platform::Report each.
KeyBindings ReadKeyBindingsFile(const std::string& path);

// Where the file is: $XDG_CONFIG_HOME/taruk/keys.conf, or ~/.config/taruk/keys.conf
// when XDG_CONFIG_HOME is unset or empty; empty when neither variable is set.
std::string KeyBindingsPath(const char* xdgConfigHome, const char* home);
// On Windows: %APPDATA%\taruk\keys.conf; empty when APPDATA is unset or empty.
std::string WindowsKeyBindingsPath(const char* appData);
