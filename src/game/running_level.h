// SPDX-License-Identifier: MIT
// Putting a level in place on the running engine: the checked load of a level file,
// the startup level and the built-in fallback. Each ends the scene of the level it
// replaces; the checks and the commit themselves are the world's (world/level_loader.h).
#pragma once

#include <cstdint>

#include "world/level_file.h"

struct Engine;

// 1 when the level passed every check and is in place, 0 when nothing changed.
uint32_t LoadLevel(Engine& e, const char* name, uint32_t destX, uint32_t destY, uint32_t destAngle);

// LoadLevel with the rule that stopped it (LevelError::None when the level is in place).
LevelCheck LoadLevelChecked(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                            uint32_t destAngle);

// LoadLevel that tells the user, in one line through platform::Report, which level did
// not load and why: "cannot load <what> NAME: <why><consequence>". The game goes on
// exactly as after LoadLevel.
uint32_t LoadLevelReporting(Engine& e, const char* what, const char* name, uint32_t destX,
                            uint32_t destY, uint32_t destAngle, const char* consequence);

// The command argument's level, or "assets\map.dat"; the built-in level when that fails
// (and a line on standard error saying why).
void LoadStartupLevel(Engine& e);

// Ends any scene and puts the built-in level in place.
void BuildDefaultLevel(Engine& e);
