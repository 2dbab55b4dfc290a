// SPDX-License-Identifier: MIT
// Level files: path resolution, the checks of a whole file, the commit that puts a
// checked level into the world, and the rule for portal destination names. Ending the
// scene of the level replaced is left to the caller (LoadLevel, game/running_level.h).
#pragma once

#include <cstdint>

#include "world/level_file.h"

constexpr uint32_t kUseStartPose = 0xFFFFFFFFu; // destX meaning "use the header's start pose"

// The level a missing or empty name stands for.
constexpr char kDefaultLevel[] = "assets\\map.dat";

uint32_t IsValidLevelName(const char* name); // examines at most 32 bytes

// The path a level name stands for: a missing or empty name is "assets\map.dat", a name
// that is absolute or already starts in "assets\" stays, any other gets "assets\" in
// front. False when the result would exceed 258 characters; `length` is then the
// length it would have had.
constexpr int32_t kResolvedPathBytes = kMaxResolvedPathChars + 1;
bool ResolveLevelPath(const char* name, char (&path)[kResolvedPathBytes], uint32_t& length);

// Opens the level at an engine path, runs every check into `staging` and closes it
// again: the load without the commit (taruk-level check).
LevelCheck CheckLevelFile(const char* enginePath, LoaderStaging& staging, uint32_t destX,
                          uint32_t destY, uint32_t destAngle, StagedLevel& level);

// Resolves `name` and checks the file it stands for into `staging`: the load without
// the commit. Nothing but `staging` and `level` is written.
LevelCheck StageLevel(const char* name, LoaderStaging& staging, uint32_t destX, uint32_t destY,
                      uint32_t destAngle, StagedLevel& level);

// Replaces the whole level with a staged one that passed every check, places the camera
// on the arrival tile, marks that tile as seen and clears the failed-change countdown.
void CommitLevel(WorldState& world, const LoaderStaging& staging, const StagedLevel& staged);
