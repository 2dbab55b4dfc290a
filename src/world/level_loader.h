// Level files: path resolution, the checked all-or-nothing load, the startup level
// and the rule for portal destination names.
#pragma once

#include <cstdint>

struct Engine;

constexpr uint32_t UseStartPose = 0xFFFFFFFFu; // destX meaning "use the header's start pose"

uint32_t LoadLevel(Engine& e, const char* name, uint32_t destX, uint32_t destY, uint32_t destAngle);
void LoadStartupLevel(Engine& e);
uint32_t IsValidLevelName(const char* name); // examines at most 32 bytes
