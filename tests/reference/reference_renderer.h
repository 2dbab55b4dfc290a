// SPDX-License-Identifier: MIT
// The reference renderer: the wall caster, sprite pass and glass pass as first
// written, one pixel at a time. It draws the same picture and records as RenderView;
// the tests compare the two bit for bit and the renderer benchmarks measure both.
#pragma once

#include <cstdint>

struct Engine;

namespace reference {

// Everything RenderView draws and records: frame, column depths, glass record, and
// the sprites' distanceSq.
void RenderView(Engine& e);
void DrawSprites(Engine& e, int32_t pass);
void DrawGlass(Engine& e);

} // namespace reference
