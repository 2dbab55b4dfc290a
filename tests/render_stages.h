// SPDX-License-Identifier: MIT
// The renderer's sprite and glass stages called on an engine's records, as RenderView
// calls them, for the tests that drive one stage alone over a frame they set up. Each
// first brings the renderer's texture copies up to the bank, as RenderView does.
#pragma once

#include "engine/engine.h"
#include "render/derived_textures.h"
#include "render/glass.h"
#include "render/sprites.h"

inline void PrepareSprites(Engine& e) {
    RefreshDerivedTextures(e.textures, e.render.textures);
    PrepareSprites(SpriteInput{e.world.level, e.world.camera, e.tables, e.render.textures,
                               e.columnDepth, e.glassSpan},
                   e.render);
}

inline void DrawSprites(Engine& e, SpritePass pass) {
    DrawSprites(e.render, e.textures, pass, e.frame);
}

inline void DrawGlass(Engine& e) {
    RefreshDerivedTextures(e.textures, e.render.textures);
    DrawGlass(e.glassSpan, e.render.textures, e.frame);
}
