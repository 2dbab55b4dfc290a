// SPDX-License-Identifier: MIT
// The tile in front of the viewer, which the use action and the HUD prompt both
// concern, and the lookup of the portal record standing on a tile.
#pragma once

#include <cstdint>

struct AngleTables;
struct Camera;
struct Level;

// How far ahead of the camera the use action reaches, in world units.
constexpr int32_t kUseReach = 60;

struct FacingTile {
    int32_t column;
    int32_t row;
};

// The tile holding the point kUseReach world units ahead of the camera. It may be the
// camera's own tile, or lie outside the map.
FacingTile FindFacingTile(const Camera& camera, const AngleTables& tables);

// Index of the first of the level's portal records on (column, row), or -1. A tile
// outside the map has none, whatever the records hold.
int32_t FindPortalAt(const Level& level, int32_t column, int32_t row);
