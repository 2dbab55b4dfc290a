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
// textures and poses. Its budget: a frame in well under a tenth of the 60 Hz frame
// time on the benchmark views (scripts/bench-renderer.sh, docs/renderer.md).
//
// The frame is a sequence of stages, each in its own file with its inputs and outputs
// as records: cast (render/cast.h), background, walls, sprites, glass.
#pragma once

struct Engine;

void RenderView(Engine& e);
