// The sprite pass: sorted far to near and projected once per frame, then drawn
// column run by column run behind nearer walls, in the passes before and after the
// glass.
#pragma once

#include <cstdint>

struct Engine;

// Sprites with no glass in front of them are drawn before the glass pass, sprites in
// front of glass after it.
enum class SpritePass : int32_t { BehindGlass = 1, InFrontOfGlass = 2 };

// Writes each sprite's distanceSq, orders the sprites far to near and projects them
// into the render scratch, for both passes of the frame.
void PrepareSprites(Engine& e);
void DrawSprites(Engine& e, SpritePass pass);
