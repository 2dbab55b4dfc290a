// SPDX-License-Identifier: MIT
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
bool EitherDown(Key a, Key b) {
    const bool first = Down(a);
    const bool second = Down(b);
    return first || second;
}

// Fires once per press: true only on the sample that finds the key down with its
// latch clear. A key that is up clears its latch for the next press.
bool Edge(bool keyDown, bool& latch) {
    if (!keyDown) {
        latch = false;
        return false;
    }
    if (latch) return false;
    latch = true;
    return true;
}

} // namespace

void PollKeyboard(Engine& e) {
    InputState& in = e.input;
    ClearMovementKeys(in);
    in.run = false;
    in.usePressed = false;
    in.screenshotRequested = false;
    in.sceneRequested = false;
    in.skipRequested = false;

    // With another window in front nothing counts, Esc included; clearing the
    // latches lets a key still held on return fire its edge again.
    if (!platform::IsWindowInFront()) {
        in.useLatch = false;
        in.minimapLatch = false;
        in.screenshotLatch = false;
        in.sceneLatch = false;
        in.skipLatch = false;
        return;
    }

    in.forward = EitherDown(Key::W, Key::Up);
    in.back = EitherDown(Key::S, Key::Down);
    in.strafeLeft = Down(Key::A);
    in.strafeRight = Down(Key::D);
    in.turnLeft = Down(Key::Left);
    in.turnRight = Down(Key::Right);
    if (Edge(EitherDown(Key::E, Key::Space), in.useLatch)) in.usePressed = true;
    if (Down(Key::Shift)) in.run = true;
    if (Edge(Down(Key::M), in.minimapLatch)) in.minimapVisible = !in.minimapVisible;
    if (Edge(Down(Key::F12), in.screenshotLatch)) in.screenshotRequested = true;
    if (Edge(Down(Key::C), in.sceneLatch)) in.sceneRequested = true;
    if (Edge(Down(Key::Tab), in.skipLatch)) in.skipRequested = true;

    // A running scene owns the camera. The latches still follow the keys, so E
    // held across the end of a scene does not fire a use afterwards.
    if (e.scene.active) {
        ClearMovementKeys(in);
        in.run = false;
        in.usePressed = false;
    }

    if (Down(Key::Esc)) e.shell.running = false;
}
