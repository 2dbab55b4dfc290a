// Level files: path resolution, the checked all-or-nothing load, the startup level
// and the rule for portal destination names.
#pragma once

#include <cstdint>

#include "world/level_file.h"

struct Engine;

constexpr uint32_t UseStartPose = 0xFFFFFFFFu; // destX meaning "use the header's start pose"

uint32_t LoadLevel(Engine& e, const char* name, uint32_t destX, uint32_t destY, uint32_t destAngle);
void LoadStartupLevel(Engine& e);
// LoadLevel that tells the user, in one line through platform::Report, which level did
// not load and why: "cannot load <what> NAME: <why><consequence>". The game goes on
// exactly as after LoadLevel.
uint32_t LoadLevelReporting(Engine& e, const char* what, const char* name, uint32_t destX,
                            uint32_t destY, uint32_t destAngle, const char* consequence);
uint32_t IsValidLevelName(const char* name); // examines at most 32 bytes

// LoadLevel with the rule that stopped it (LevelError::None when the level is in place).
LevelCheck LoadLevelChecked(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                            uint32_t destAngle);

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
