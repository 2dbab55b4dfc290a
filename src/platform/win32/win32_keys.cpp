// The keyboard on user32: a key counts as down when bit 15 of GetAsyncKeyState is set;
// the bit that reports a press since the previous call is never used. Whether the
// window is in front is the engine's gate, through IsWindowInFront.
#include <windows.h>

#include <cstddef>

#include "platform/platform.h"

namespace {

constexpr SHORT kDownBit = static_cast<SHORT>(0x8000);

// Virtual-key codes in the order of platform::Key. Letters are their capitals' codes.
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
static_assert(sizeof kVirtualKeys / sizeof kVirtualKeys[0] ==
              static_cast<size_t>(platform::Key::Count));

} // namespace

namespace platform {

bool IsKeyDown(Key key) {
    if (key >= Key::Count) return false;
    return (GetAsyncKeyState(kVirtualKeys[static_cast<size_t>(key)]) & kDownBit) != 0;
}

} // namespace platform
