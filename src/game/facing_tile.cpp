// SPDX-License-Identifier: MIT
// The tile in front of the viewer and the portal record on a tile.
#include "game/facing_tile.h"

#include "engine/fixed.h"
#include "render/angle_tables.h"
#include "world/world_state.h"

FacingTile FindFacingTile(const Camera& camera, const AngleTables& tables) {
    const int32_t a = fx::WrapAngle(camera.angle);
    // 32-bit products shifted arithmetically, so a step backwards rounds towards minus
    // infinity and a point just behind a tile edge lands in the tile before it.
    const int32_t aheadX = fx::Sar(fx::Mul(tables.cosineTable[a], kUseReach), 16);
    const int32_t aheadY = fx::Sar(fx::Mul(tables.sineTable[a], kUseReach), 16);
    return FacingTile{fx::Sar(fx::Add(camera.x, aheadX), kWorldToTileShift),
                      fx::Sar(fx::Add(camera.y, aheadY), kWorldToTileShift)};
}

int32_t FindPortalAt(const Level& level, int32_t column, int32_t row) {
    // Records hold 8-bit tile coordinates; without this test a column of -1 could be
    // compared in a narrower type and meet a record at 255.
    if (column < 0 || column >= kMapSize || row < 0 || row >= kMapSize) return -1;
    const uint32_t count = level.portalCount <= static_cast<uint32_t>(kMaxPortals)
                               ? level.portalCount
                               : static_cast<uint32_t>(kMaxPortals);
    for (uint32_t i = 0; i < count; ++i) {
        const PortalRecord& p = level.portals[i];
        if (p.tileX == column && p.tileY == row) return static_cast<int32_t>(i);
    }
    return -1;
}
