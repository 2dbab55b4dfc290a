// SPDX-License-Identifier: MIT
// The keyboard on user32: a key counts as down when bit 15 of GetAsyncKeyState is set, or
// when a key-down message came for it since its last sample (a tap shorter than a frame,
// see win32_key_taps.h); the bit that reports a press since the previous call is never
// used. The keys of each action come from the key bindings: the usual keys are the
// virtual keys below, a rebound letter is the key that types it on the current layout
// (virtual-key codes of letters follow the layout) and any other key a fixed virtual key.
// Mouse turning, where asked for, holds a turning key for a frame, as on Linux.
#include <windows.h>

#include <cstddef>

#include "platform/platform.h"
#include "platform/shared/key_slots.h"
#include "platform/shared/window_rules.h"
#include "platform/win32/win32_key_taps.h"
#include "platform/win32/win32_window.h"

namespace {

using platform::Key;

constexpr SHORT kDownBit = static_cast<SHORT>(0x8000);
constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
// A slot holds the keys of a file's line, and a default pair's own key.
constexpr int32_t kMaxKeysPerSlot = kMaxKeysPerAction + 1;
constexpr LPARAM kExtendedKeyBit = LPARAM{1} << 24; // the right Ctrl and Alt
constexpr uint32_t kScanCodeShift = 16;
constexpr uint32_t kScanCodeMask = 0xFF;

// The usual virtual keys in the order of platform::Key. Letters are their capitals' codes.
constexpr int kVirtualKeys[] = {
    'W',       // W
    VK_UP,     // Up
    'S',       // S
    VK_DOWN,   // Down
    'A',       // A
    'D',       // D
    VK_LEFT,   // Left
    VK_RIGHT,  // Right
    'E',       // E
    VK_SPACE,  // Space
    VK_SHIFT,  // Shift: either Shift key
    'M',       // M
    VK_F12,    // F12
    'C',       // C
    VK_TAB,    // Tab
    VK_ESCAPE, // Esc
};
static_assert(sizeof kVirtualKeys / sizeof kVirtualKeys[0] == kKeyCount);

// The key-binding file's keys (USB HID usages) that are neither letters nor digits.
struct UsageKey {
    uint16_t usage;
    uint8_t virtualKey;
};
constexpr UsageKey kUsageKeys[] = {
    {40, VK_RETURN},  {41, VK_ESCAPE},    {42, VK_BACK},       {43, VK_TAB},
    {44, VK_SPACE},   {45, VK_OEM_MINUS}, {46, VK_OEM_PLUS},   {47, VK_OEM_4},
    {48, VK_OEM_6},   {49, VK_OEM_5},     {51, VK_OEM_1},      {52, VK_OEM_7},
    {53, VK_OEM_3},   {54, VK_OEM_COMMA}, {55, VK_OEM_PERIOD}, {56, VK_OEM_2},
    {73, VK_INSERT},  {74, VK_HOME},      {75, VK_PRIOR},      {76, VK_DELETE},
    {77, VK_END},     {78, VK_NEXT},      {79, VK_RIGHT},      {80, VK_LEFT},
    {81, VK_DOWN},    {82, VK_UP},        {98, VK_NUMPAD0},    {224, VK_LCONTROL},
    {225, VK_LSHIFT}, {226, VK_LMENU},    {228, VK_RCONTROL},  {229, VK_RSHIFT},
    {230, VK_RMENU},
};
constexpr uint16_t kUsageA = 4, kUsageZ = 29, kUsage1 = 30, kUsage0 = 39;
constexpr uint16_t kUsageF1 = 58, kUsageF12 = 69, kUsageKp1 = 89, kUsageKp9 = 97;

struct Slots {
    uint8_t keys[kKeyCount][kMaxKeysPerSlot] = {};
    int32_t count[kKeyCount] = {};
};

// What the keyboard sample of the current frame found, for the recording, and the mouse
// turning worked out once for the frame.
struct FrameSample {
    uint32_t keys = 0;
    bool unfocused = false;
    bool turnTaken = false;
    int32_t turn = 0; // -1 left, 0, 1 right
};

struct Mouse {
    int32_t motionX = 0; // raw motion since the last frame's sample
    taruk_platform::MouseTurn turning;
};

Slots g_slots;
win32_keys::KeyTaps g_taps;
FrameSample g_sample;
Mouse g_mouse;

uint8_t VirtualKeyOf(const BoundKey& key) {
    if (key.letter >= 'a' && key.letter <= 'z') return static_cast<uint8_t>(key.letter - 'a' + 'A');
    const uint16_t u = key.scancode;
    if (u >= kUsageA && u <= kUsageZ) return static_cast<uint8_t>('A' + (u - kUsageA));
    if (u >= kUsage1 && u < kUsage0) return static_cast<uint8_t>('1' + (u - kUsage1));
    if (u == kUsage0) return '0';
    if (u >= kUsageF1 && u <= kUsageF12) return static_cast<uint8_t>(VK_F1 + (u - kUsageF1));
    if (u >= kUsageKp1 && u <= kUsageKp9) return static_cast<uint8_t>(VK_NUMPAD1 + (u - kUsageKp1));
    for (const UsageKey& k : kUsageKeys) {
        if (k.usage == u) return k.virtualKey;
    }
    return 0;
}

void AddKey(Key slot, uint8_t virtualKey) {
    const auto k = static_cast<size_t>(slot);
    if (virtualKey != 0 && g_slots.count[k] < kMaxKeysPerSlot) {
        g_slots.keys[k][g_slots.count[k]++] = virtualKey;
    }
}

// The left or right key of a Shift, Ctrl or Alt message, which comes as the generic one.
UINT SidedKey(WPARAM virtualKey, LPARAM flags) {
    const bool extended = (flags & kExtendedKeyBit) != 0;
    switch (virtualKey) {
    case VK_SHIFT: {
        const UINT scan = (static_cast<UINT>(flags) >> kScanCodeShift) & kScanCodeMask;
        return MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX);
    }
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return static_cast<UINT>(virtualKey);
    }
}

// Once per frame, at its keyboard sample: the mouse motion since the last one.
int32_t FrameMouseTurn() {
    if (!g_sample.turnTaken) {
        const taruk_platform::WindowSettings& s = win32_window::Settings();
        g_sample.turn = s.mouse ? taruk_platform::TakeMouseTurn(g_mouse.turning, g_mouse.motionX,
                                                                s.mouseSensitivity)
                                : 0;
        g_mouse.motionX = 0;
        g_sample.turnTaken = true;
    }
    return g_sample.turn;
}

} // namespace

namespace win32_keys {

void ResolveKeys(const KeyBindings& bindings) {
    g_slots = Slots{};
    taruk_platform::ForEachBoundKey(
        bindings, [&](Key slot, const BoundKey& key) { AddKey(slot, VirtualKeyOf(key)); });
    // An action the file leaves alone keeps exactly the usual keys (one VK_SHIFT for
    // either Shift, as always).
    for (int32_t a = 0; a < kActionCount; ++a) {
        if (bindings.actions[a].line != 0) continue;
        const taruk_platform::ActionSlots slots = taruk_platform::kActionSlots[a];
        for (Key slot : {slots.first, slots.second}) {
            if (slot == Key::Count) continue;
            const auto k = static_cast<size_t>(slot);
            g_slots.keys[k][0] = static_cast<uint8_t>(kVirtualKeys[k]);
            g_slots.count[k] = 1;
        }
    }
}

void NoteKeyMessage(WPARAM virtualKey, LPARAM flags) {
    NoteKeyDown(g_taps, static_cast<uint32_t>(virtualKey));
    NoteKeyDown(g_taps, SidedKey(virtualKey, flags));
}

bool IsQuitKey(WPARAM virtualKey, LPARAM flags) {
    const auto esc = static_cast<size_t>(Key::Esc);
    const UINT sided = SidedKey(virtualKey, flags);
    for (int32_t i = 0; i < g_slots.count[esc]; ++i) {
        if (g_slots.keys[esc][i] == virtualKey || g_slots.keys[esc][i] == sided) return true;
    }
    return false;
}

void FocusChanged(bool) {
    ForgetKeyTaps(g_taps);
    g_mouse = Mouse{};
}

void AddMouseMotion(int32_t dx) {
    g_mouse.motionX += dx;
}

void EndFrameSample(uint32_t& keyMask, bool& unfocused) {
    keyMask = g_sample.keys;
    unfocused = g_sample.unfocused;
    g_sample = FrameSample{};
}

} // namespace win32_keys

namespace platform {

bool IsWindowInFront() {
    const HWND window = win32_window::Window();
    const bool front = window != nullptr && GetForegroundWindow() == window;
    if (!front) g_sample.unfocused = true;
    return front;
}

bool IsKeyDown(Key key) {
    if (key >= Key::Count) return false;
    const auto k = static_cast<size_t>(key);
    bool down = false;
    for (int32_t i = 0; i < g_slots.count[k]; ++i) {
        const uint8_t vk = g_slots.keys[k][i];
        const bool now = (GetAsyncKeyState(vk) & kDownBit) != 0;
        if (win32_keys::SampleKey(g_taps, vk, now)) down = true;
    }
    // The mouse turns by holding a turning key for the frame, so its turns are exactly
    // those of the keys and a recording replays them.
    if (key == Key::Left && FrameMouseTurn() < 0) down = true;
    if (key == Key::Right && FrameMouseTurn() > 0) down = true;
    if (down) g_sample.keys |= 1u << k;
    return down;
}

} // namespace platform
