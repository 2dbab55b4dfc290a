// SPDX-License-Identifier: MIT
// The walls stage: draws each column's wall slice, textured and shaded as the cast
// stage measured it, over the background. It reads the slices and the renderer's
// column copies of the textures, and writes the slices' pixels alone; the row table
// it reads is built on first use.
#pragma once

#include "render/derived_textures.h"
#include "render/render_scratch.h"

struct WallsInput {
    const ColumnSlice* slices; // kScreenWidth of them
    const DerivedTextures& textures;
    // Draws every slice by column walks and pairs even where the processor has vector
    // gathers, as a processor without them draws the frame.
    bool columnWalksOnly;
};

void DrawWalls(const WallsInput& in, SliceRowTable& rowTable, Framebuffer& frame);
