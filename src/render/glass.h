// SPDX-License-Identifier: MIT
// The glass stage: framed translucent panes laid over what the walls and the first
// sprite pass drew behind them. It reads the frame's glass record (the nearest glass
// face of each column, as the cast stage measured it) and the renderer's column copies
// of the glass texture, and writes the pixels of the faces alone.
#pragma once

#include "render/derived_textures.h"
#include "render/frame.h"

void DrawGlass(const GlassSpan& glass, const DerivedTextures& textures, Framebuffer& frame);
