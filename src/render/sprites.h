// SPDX-License-Identifier: MIT
// The sprite pass: sorted far to near, projected and laid out once per frame, then
// drawn column run by column run behind nearer walls, in the passes before and after
// the glass.
#pragma once

#include <cstdint>

#include "render/angle_tables.h"
#include "render/render_scratch.h"
#include "world/texture_bank.h"
#include "world/world_state.h"

// Sprites with no glass in front of them are drawn before the glass pass, sprites in
// front of glass after it.
enum class SpritePass : int32_t { BehindGlass = 1, InFrontOfGlass = 2 };

// Orders the sprites far to near by their squared distance, projects them into
// the render scratch and splits their columns between the two passes, for both
// passes of the frame. It reads the frame's column depths and glass spans, so the
// columns are cast first; DrawSprites draws what it laid out.
struct SpriteInput {
    const Level& level; // its sprite records, read and never written
    const Camera& camera;
    const AngleTables& tables;
    const DerivedTextures& textures; // the opaque spans of the slots
    const ColumnDepth& depth;
    const GlassSpan& glass;
};

void PrepareSprites(const SpriteInput& in, RenderScratch& r);
// Draws the runs PrepareSprites laid out for one pass, texels from the bank's slots.
void DrawSprites(const RenderScratch& r, const TextureBank& bank, SpritePass pass,
                 Framebuffer& frame);
