// SPDX-License-Identifier: MIT
// The records start in their documented initial state and keep their file layouts.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "engine/engine.h"
#include "engine/fixed.h"

TEST(EngineRecords, InitialValues) {
    auto e = std::make_unique<Engine>();
    EXPECT_EQ(e->world.camera.x, 160);
    EXPECT_EQ(e->world.camera.y, 160);
    EXPECT_EQ(e->world.camera.angle, 0);
    EXPECT_EQ(e->world.level.ceilingColour, 0x383838u);
    EXPECT_EQ(e->world.level.floorColour, 0x222222u);
    EXPECT_EQ(e->world.lastTileIndex, -1);
    EXPECT_EQ(e->shell.fps, 60u);
    EXPECT_EQ(e->shell.frameIntervalMs, 16);
    EXPECT_EQ(e->input.minimapVisible, 1);
    // As an unsigned slot, -1 is above any message count, so no caption shows until a scene sets
    // one.
    EXPECT_EQ(e->scene.captionIndex, -1);
    EXPECT_EQ(e->preview.lastTextureRevision, 0xFFFFFFFFu);
}

TEST(EngineRecords, PackedFieldOffsets) {
    EXPECT_EQ(offsetof(PortalRecord, destName), 2u);
    // destName starts at 2, so at most 32 bytes lie between it and destX.
    EXPECT_EQ(offsetof(PortalRecord, destX), 34u);
    EXPECT_EQ(offsetof(PortalRecord, fade), 40u);
    EXPECT_EQ(offsetof(SceneEvent, p1), 4u);
    EXPECT_EQ(offsetof(SpriteRecord, distanceSq), 16u);
}

TEST(FixedArithmetic, WrapsAndRoundsTowardsMinusInfinity) {
    // Plain signed overflow is undefined in C++, so the wrap to INT32_MIN has to come from Add
    // itself.
    EXPECT_EQ(fx::Add(INT32_MAX, 1), INT32_MIN);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(fx::Mul(0x10000, 0x10000), 0);
    EXPECT_EQ(fx::MulFixed16(-1, 1), -1); // -1/65536 rounds down to -1
    // 3 * 65535 / 65536 is just under 3 and rounds down to 2.
    EXPECT_EQ(fx::MulFixed16(3, 65535), 2);
    EXPECT_EQ(fx::HalvePixel(0xFFFFFFFFu), 0x7F7F7Fu);
    // Each channel is scaled by 8/16: 255 gives 127 (0x7F), 128 gives 64 (0x40).
    EXPECT_EQ(fx::ScalePixel16(0xFFFF80u, 8), 0x7F7F40u);
    EXPECT_EQ(fx::WrapAngle(-1), 511);
}
