// SPDX-License-Identifier: MIT
// The game update: displacement per key and angle, turning, axis-by-axis collision
// against walls, doors, glass, portals and the map edge, the scene hooks and the
// level-change gate.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine_fixture.h"
#include "game/level_change.h"
#include "game/movement.h"
#include "world/scene_script.h"

namespace {

struct Keys {
    bool forward = false, back = false, left = false, right = false;
    bool turnLeft = false, turnRight = false, run = false, use = false;
};

void Hold(Engine& e, const Keys& k) {
    e.input.forward = k.forward;
    e.input.back = k.back;
    e.input.strafeLeft = k.left;
    e.input.strafeRight = k.right;
    e.input.turnLeft = k.turnLeft;
    e.input.turnRight = k.turnRight;
    e.input.run = k.run;
    e.input.usePressed = k.use;
}

std::unique_ptr<Engine> OpenField(int32_t x, int32_t y, int32_t angle) {
    auto e = MakeEngine();
    FillTiles(e->world.level, 0);
    e->world.camera = {x, y, angle};
    return e;
}

constexpr Keys kWalk{.forward = true};
constexpr Keys kRun{.forward = true, .run = true};
constexpr Keys kBack{.back = true};

} // namespace

TEST(Movement, DisplacementPerAngleAndKey) {
    const struct {
        const char* name;
        int32_t angle;
        Keys keys;
        int32_t dx, dy;
    } cases[] = {
        {"angle 0 walk", 0, kWalk, 3, 0},
        {"angle 0 run", 0, kRun, 6, 0},
        {"angle 0 back", 0, kBack, -3, 0},
        {"angle 1 walk", 1, kWalk, 2, 0},
        {"angle 1 run", 1, kRun, 5, 0},
        {"angle 511 walk", 511, kWalk, 2, -1},
        {"angle 511 back negates the shifted terms", 511, kBack, -2, 1},
        {"angle 64 walk", 64, kWalk, 2, 2},
        {"angle 64 run", 64, kRun, 4, 4},
        {"angle 0 strafe left", 0, Keys{.left = true}, 0, -3},
        {"angle 0 strafe right", 0, Keys{.right = true}, 0, 3},
        {"angle 0 forward and strafe right add up", 0, Keys{.forward = true, .right = true}, 3, 3},
        {"forward and back cancel", 64, Keys{.forward = true, .back = true, .run = true}, 0, 0},
        {"strafes cancel", 0, Keys{.left = true, .right = true}, 0, 0},
        {"angle 256 walk", 256, kWalk, -3, 0},
        {"angle 384 walk", 384, kWalk, 0, -3},
    };
    for (const auto& c : cases) {
        auto e = OpenField(1024, 1024, c.angle);
        Hold(*e, c.keys);
        UpdateGame(*e);
        EXPECT_EQ(e->world.camera.x, 1024 + c.dx) << c.name;
        EXPECT_EQ(e->world.camera.y, 1024 + c.dy) << c.name;
        EXPECT_EQ(e->world.camera.angle, c.angle) << c.name;
    }
}

TEST(Movement, TurningWrapsAndComesBeforeWalking) {
    const struct {
        int32_t from;
        Keys keys;
        int32_t to;
    } cases[] = {
        {2, Keys{.turnLeft = true}, 510},
        {510, Keys{.turnRight = true}, 2},
        {100, Keys{.turnLeft = true, .turnRight = true}, 100},
        {0, Keys{.turnLeft = true}, 508},
    };
    for (const auto& c : cases) {
        auto e = OpenField(1024, 1024, c.from);
        Hold(*e, c.keys);
        UpdateGame(*e);
        EXPECT_EQ(e->world.camera.angle, c.to) << "from " << c.from;
    }
    // The walk uses the angle just turned to: from 4, turning left gives 0 and the
    // step is straight along +x.
    auto e = OpenField(1024, 1024, 4);
    Hold(*e, Keys{.forward = true, .turnLeft = true});
    UpdateGame(*e);
    EXPECT_EQ(e->world.camera.x, 1027);
    EXPECT_EQ(e->world.camera.y, 1024);
}

TEST(Movement, WallsStopOneAxisAndTheOtherStillMoves) {
    // Wall in column 10 of the camera's row 16. From the -x side x stops at
    // 64 * 10 - 17 = 623; from the +x side at 64 * 10 + 80 = 720. Strafing moves y by
    // 3 in every frame meanwhile.
    const struct {
        const char* name;
        int32_t startX;
        int32_t angle;
        Keys keys;
        int32_t limitX;
        int32_t dyPerFrame;
    } cases[] = {
        {"towards +x", 620, 0, Keys{.forward = true, .right = true}, 623, 3},
        {"towards -x", 723, 256, Keys{.forward = true, .right = true}, 720, -3},
    };
    for (const auto& c : cases) {
        auto e = OpenField(c.startX, 1056, c.angle);
        SetTile(e->world.level, 10, 16, 3);
        // Make the wall a column so the camera keeps meeting it as y changes.
        for (int32_t row = 0; row < kMapSize; ++row) SetTile(e->world.level, 10, row, 3);
        Hold(*e, c.keys);
        UpdateGame(*e);
        EXPECT_EQ(e->world.camera.x, c.limitX) << c.name << ": the last free step";
        for (int32_t frame = 2; frame <= 5; ++frame) {
            UpdateGame(*e);
            EXPECT_EQ(e->world.camera.x, c.limitX) << c.name << " frame " << frame;
        }
        EXPECT_EQ(e->world.camera.y, 1056 + 5 * c.dyPerFrame) << c.name << ": y slides on";
    }
}

TEST(Movement, TheMapEdgeIsAWall) {
    const struct {
        const char* name;
        int32_t x, y, angle;
        int32_t limitX, limitY;
    } cases[] = {
        {"-x edge", 19, 1024, 256, 16, 1024},
        {"+x edge", 2028, 1024, 0, 2031, 1024},
        {"-y edge", 1024, 19, 384, 1024, 16},
        {"+y edge", 1024, 2028, 128, 1024, 2031},
    };
    for (const auto& c : cases) {
        auto e = OpenField(c.x, c.y, c.angle);
        Hold(*e, kWalk);
        for (int32_t frame = 0; frame < 4; ++frame) UpdateGame(*e);
        EXPECT_EQ(e->world.camera.x, c.limitX) << c.name;
        EXPECT_EQ(e->world.camera.y, c.limitY) << c.name;
    }
}

TEST(Movement, OnlyTheTileAlongEachAxisIsProbed) {
    // Running at angle 64 (+4, +4) towards a wall at (16, 16). The x probe looks in the
    // camera's row before the y step; the y probe in the column the x step left.
    const struct {
        const char* name;
        int32_t x, y;
        int32_t endX, endY;
    } cases[] = {
        // The probe corner (1026, 1026) is in the wall, but x is probed in row 15 and
        // y in column 15: a diagonal wall does not block.
        {"diagonal wall", 1006, 1006, 1010, 1010},
        // y reaches row 16 in this step, but x is probed in the old row 15.
        {"x probe uses the old y", 1006, 1020, 1010, 1024},
        // x has just entered column 16, so y is probed in (16, 16) and stops.
        {"y probe uses the new x", 1020, 1006, 1024, 1006},
    };
    for (const auto& c : cases) {
        auto e = OpenField(c.x, c.y, 64);
        SetTile(e->world.level, 16, 16, 1);
        Hold(*e, kRun);
        UpdateGame(*e);
        EXPECT_EQ(e->world.camera.x, c.endX) << c.name;
        EXPECT_EQ(e->world.camera.y, c.endY) << c.name;
    }
}

TEST(Movement, WhichTilesCanBeEntered) {
    const struct {
        const char* name;
        uint8_t code;
        bool passable;
    } cases[] = {
        {"empty", TileEmpty, true},   {"open door", TileDoorOpen, true},
        {"portal", TilePortal, true}, {"closed door", TileDoorClosed, false},
        {"glass", TileGlass, false},  {"wall 1", 1, false},
        {"wall 15", 15, false},       {"code above 15", 0x20, false},
    };
    for (const auto& c : cases) {
        // Walking +x from x = 1005: the probe at 1024 lies in column 16.
        auto e = OpenField(1005, 1056, 0);
        SetTile(e->world.level, 16, 16, c.code);
        Hold(*e, kWalk);
        UpdateGame(*e);
        EXPECT_EQ(e->world.camera.x, c.passable ? 1008 : 1005) << c.name << " along x";
        // And along y, into the same tile from above.
        auto f = OpenField(1056, 1005, 128);
        SetTile(f->world.level, 16, 16, c.code);
        Hold(*f, kWalk);
        UpdateGame(*f);
        EXPECT_EQ(f->world.camera.y, c.passable ? 1008 : 1005) << c.name << " along y";
    }
}

TEST(Movement, NothingHappensDuringALevelChange) {
    for (TransitionState state :
         {TransitionState::FadingOut, TransitionState::Loading, TransitionState::FadingIn}) {
        auto e = OpenField(1024, 1024, 100);
        e->world.transitionState = state;
        e->world.level.eventCount = 1; // a scene that could start
        e->scene.autoplayPending = 1;
        e->input.sceneRequested = 1;
        Hold(*e, Keys{.forward = true, .right = true, .turnLeft = true, .run = true, .use = true});
        UpdateGame(*e);
        EXPECT_EQ(e->world.camera.x, 1024) << "state " << static_cast<uint32_t>(state);
        EXPECT_EQ(e->world.camera.y, 1024) << "state " << static_cast<uint32_t>(state);
        EXPECT_EQ(e->world.camera.angle, 100) << "state " << static_cast<uint32_t>(state);
        EXPECT_EQ(e->scene.active, 0u) << "no scene starts, state " << static_cast<uint32_t>(state);
        EXPECT_EQ(e->scene.autoplayPending, 1u)
            << "autoplay waits, state " << static_cast<uint32_t>(state);
    }
}

TEST(Movement, SceneHooksLockOutTheKeys) {
    const struct {
        const char* name;
        uint32_t eventCount;
        uint32_t autoplay;
        uint8_t sceneKey;
        uint8_t skipKey;
        uint32_t activeBefore;
        uint32_t activeAfter;
        bool moved;
    } cases[] = {
        {"autoplay starts the scene", 1, 1, 0, 0, 0, 1, false},
        {"the C key starts the scene", 1, 0, 1, 0, 0, 1, false},
        {"autoplay without events just walks", 0, 1, 0, 0, 0, 0, true},
        {"the C key without events just walks", 0, 0, 1, 0, 0, 0, true},
        {"a running scene holds the camera", 1, 0, 0, 0, 1, 1, false},
        {"Tab ends the scene, no walk this frame", 1, 0, 0, 1, 1, 0, false},
        {"Tab with the C key in the same frame", 1, 0, 1, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        auto e = OpenField(1024, 1024, 0);
        e->world.level.eventCount = c.eventCount;
        // A script whose only event lies far ahead keeps the scene running.
        e->world.level.events[0] = SceneEvent{1000, OpEnd, 0, 0, 0, 0};
        e->scene.autoplayPending = c.autoplay;
        e->scene.active = c.activeBefore;
        e->input.sceneRequested = c.sceneKey;
        e->input.skipRequested = c.skipKey;
        Hold(*e, Keys{.forward = true, .turnRight = true});
        UpdateGame(*e);
        EXPECT_EQ(e->scene.active, c.activeAfter) << c.name;
        EXPECT_EQ(e->scene.autoplayPending, 0u) << c.name;
        // Walking at the turned angle 4 advances x by (65457 * 3) >> 16 = 2.
        EXPECT_EQ(e->world.camera.x, c.moved ? 1026 : 1024) << c.name;
        EXPECT_EQ(e->world.camera.angle, c.moved ? 4 : 0) << c.name;
    }
}

// The use action and the portal check act through the doors-and-portals code; these
// cases only run once that code answers for a door in front of the camera.
TEST(Movement, UseActionComesBeforeTheWalk) {
    auto e = OpenField(176, 160, 0);
    SetTile(e->world.level, 3, 2, TileDoorClosed); // 60 units ahead lies in column 3
    ASSERT_EQ(FacingPrompt(*e), FacingPromptKind::Door);

    // Opening the door lets the same frame's step enter its tile (probe at 195).
    Hold(*e, Keys{.forward = true, .use = true});
    UpdateGame(*e);
    EXPECT_EQ(TileAt(e->world.level, 3, 2), uint32_t{TileDoorOpen});
    EXPECT_EQ(e->world.camera.x, 179);

    // A faded portal ends the update: no step, and the camera waits for the fade.
    auto f = OpenField(176, 160, 0);
    SetTile(f->world.level, 3, 2, TilePortal);
    PortalRecord& p = f->world.level.portals[0];
    p.tileX = 3;
    p.tileY = 2;
    std::strcpy(p.destName, "next.dat");
    p.fade = 1;
    f->world.level.portalCount = 1;
    Hold(*f, Keys{.forward = true, .use = true});
    UpdateGame(*f);
    EXPECT_EQ(f->world.transitionState, TransitionState::FadingOut);
    EXPECT_EQ(f->world.camera.x, 176);
    UpdateGame(*f);
    EXPECT_EQ(f->world.camera.x, 176) << "still fading";
}

TEST(Movement, PortalCheckRunsEvenWithoutMovement) {
    auto e = OpenField(176, 160, 0);
    SetTile(e->world.level, 3, 2, TileDoorClosed);
    ASSERT_EQ(FacingPrompt(*e), FacingPromptKind::Door);

    // Standing on a faded portal's tile that has not been seen yet, with forward and
    // back cancelling: the check still runs and starts the change.
    SetTile(e->world.level, 2, 2, TilePortal);
    PortalRecord& p = e->world.level.portals[0];
    p.tileX = 2;
    p.tileY = 2;
    std::strcpy(p.destName, "next.dat");
    p.fade = 1;
    e->world.level.portalCount = 1;
    e->world.lastTileIndex = -1;
    Hold(*e, Keys{.forward = true, .back = true});
    UpdateGame(*e);
    EXPECT_EQ(e->world.camera.x, 176);
    EXPECT_EQ(e->world.transitionState, TransitionState::FadingOut);
}
