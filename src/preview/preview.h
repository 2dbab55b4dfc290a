// The render service for a level editor over a shared-memory block.
#pragma once

#include <cstdint>

struct Engine;

// Returns -1 at once when commandArgument does not begin with "--preview:";
// otherwise serves the editor and returns the exit code (0 or 2).
int32_t RunPreview(Engine& e);
