// SPDX-License-Identifier: MIT
// The fixed level put in place when no level file can be loaded at start.
#pragma once

struct WorldState;

// Writes the built-in level and its start pose into `world`: no sprites, portals or
// scene, and no tile counted as seen yet. Ending a running scene is the caller's.
void PlaceBuiltinLevel(WorldState& world);
