// PollKeyboard: once per frame, the physical key state becomes InputState: held
// keys, one-frame edges guarded by latches, the minimap toggle, and Esc.
#include "engine/engine.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

using platform::Key;

bool Down(Key key) {
    return platform::IsKeyDown(key);
}

// Either key of a pair: both are read, as the two results are combined.
uint8_t EitherDown(Key a, Key b) {
    const bool first = Down(a);
    const bool second = Down(b);
    return (first || second) ? 1 : 0;
}

// Fires once per press: true only on the sample that finds the key down with its
// latch clear. A key that is up clears its latch for the next press.
bool Edge(bool keyDown, uint8_t& latch) {
    if (!keyDown) {
        latch = 0;
        return false;
    }
    if (latch != 0) return false;
    latch = 1;
    return true;
}

} // namespace

void PollKeyboard(Engine& e) {
    InputState& in = e.input;
    ClearMovementKeys(in);
    in.run = 0;
    in.usePressed = 0;
    in.screenshotRequested = 0;
    in.sceneRequested = 0;
    in.skipRequested = 0;

    // With another window in front nothing counts, Esc included; clearing the
    // latches lets a key still held on return fire its edge again.
    if (!platform::IsWindowInFront()) {
        in.useLatch = 0;
        in.minimapLatch = 0;
        in.screenshotLatch = 0;
        in.sceneLatch = 0;
        in.skipLatch = 0;
        return;
    }

    in.forward = EitherDown(Key::W, Key::Up);
    in.back = EitherDown(Key::S, Key::Down);
    in.strafeLeft = Down(Key::A) ? 1 : 0;
    in.strafeRight = Down(Key::D) ? 1 : 0;
    in.turnLeft = Down(Key::Left) ? 1 : 0;
    in.turnRight = Down(Key::Right) ? 1 : 0;
    if (Edge(EitherDown(Key::E, Key::Space) != 0, in.useLatch)) in.usePressed = 1;
    if (Down(Key::Shift)) in.run = 1;
    if (Edge(Down(Key::M), in.minimapLatch)) in.minimapVisible = in.minimapVisible != 0 ? 0 : 1;
    if (Edge(Down(Key::F12), in.screenshotLatch)) in.screenshotRequested = 1;
    if (Edge(Down(Key::C), in.sceneLatch)) in.sceneRequested = 1;
    if (Edge(Down(Key::Tab), in.skipLatch)) in.skipRequested = 1;

    // A running scene owns the camera. The latches still follow the keys, so E
    // held across the end of a scene does not fire a use afterwards.
    if (e.scene.active != 0) {
        ClearMovementKeys(in);
        in.run = 0;
        in.usePressed = 0;
    }

    if (Down(Key::Esc)) e.shell.running = 0;
}
