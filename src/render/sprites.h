// The sprite pass: sorted far to near, projected, clipped and drawn column by column
// behind nearer walls, split into the passes before and after the glass.
#pragma once

#include <cstdint>

struct Engine;

void DrawSprites(Engine& e, int32_t pass);
