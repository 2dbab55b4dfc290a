// SPDX-License-Identifier: MIT
// The 3D view. RenderView draws one frame of what the camera sees:
//
//   reads   the camera (Engine::world.camera), the level's tiles, ceiling and floor
//           colours and sprite records (world.level), the texture bank (textures) and
//           the angle tables (tables);
//   writes  the framebuffer (frame), every column's wall depth (columnDepth), the
//           nearest glass face of each column (glassSpan), and render's own scratch
//           (render: its copies of the textures, the tile maps, the slices, the sprite
//           order and layout). It writes nothing into the level or the texture bank.
//
// Its pixels, depths and glass record are bit for bit those of the reference renderer
// in tests/reference (a plain one ray, one column at a time caster), which the
// equivalence tests hold it to on every benchmark view and thousands of random levels,
// textures and poses. Its budget, as scripts/bench-renderer.sh measures it on the
// benchmark views (bench/render_views.h): at most half the reference's instructions a
// frame on every view, and at most half its time in the same run on the close oblique
// view, the worst case of the column loops (docs/renderer.md).
//
// The frame is a sequence of stages, each in its own file with its inputs and outputs
// as records: cast (render/cast.h), background, walls, sprites, glass.
#pragma once

struct Engine;

void RenderView(Engine& e);
