// SPDX-License-Identifier: MIT
// Where a level's scene leaves the camera: skipping a scene (Tab) or letting it end keeps
// the camera where the scene put it, so a scene whose camera passes through a wall or a
// pane of glass can leave the player stuck inside it. The scene is played with the
// engine's own scene player from the level's start pose and from every tile a player can
// stand on (C plays it again from wherever the player is).
#pragma once

#include <cstdint>
#include <string>

struct SceneWallHit {
    uint32_t tick = 0;  // the tick at whose end the camera is inside the tile
    int32_t column = 0; // the solid tile
    int32_t row = 0;
    bool fromStart = true; // played from the level's start pose, else from the tile below
    int32_t startColumn = 0;
    int32_t startRow = 0;
};

// Loads the level file at `path` with the game's loader and plays its scene. True, with
// the first such tick in `hit`, when the camera ends a tick inside a solid tile.
bool FindSceneInsideWall(const std::string& path, SceneWallHit& hit);

// "scene tick 37 (played from tile (14, 9)): the camera stands in the solid tile (13, 12);
// skipping the scene here leaves the player inside a wall"
std::string DescribeSceneInsideWall(const SceneWallHit& hit);
