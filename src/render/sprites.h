// The sprite pass: sorted far to near, projected and laid out once per frame, then
// drawn column run by column run behind nearer walls, in the passes before and after
// the glass.
#pragma once

#include <cstdint>

struct Engine;

// Sprites with no glass in front of them are drawn before the glass pass, sprites in
// front of glass after it.
enum class SpritePass : int32_t { BehindGlass = 1, InFrontOfGlass = 2 };

// Writes each sprite's distanceSq, orders the sprites far to near, projects them into
// the render scratch and splits their columns between the two passes, for both
// passes of the frame. It reads the frame's column depths and glass spans, so the
// columns are cast first; DrawSprites draws what it laid out.
void PrepareSprites(Engine& e);
void DrawSprites(Engine& e, SpritePass pass);
