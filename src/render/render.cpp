// SPDX-License-Identifier: MIT
// The frame's stages in the order that layers them: the columns cast, ceiling and floor,
// the walls, then the sprites behind glass, the glass, and the sprites in front of it.
#include "render/render.h"

#include "engine/engine.h"
#include "render/background.h"
#include "render/cast.h"
#include "render/derived_textures.h"
#include "render/glass.h"
#include "render/sprites.h"
#include "render/walls.h"

void RenderView(Engine& e) {
    RenderScratch& r = e.render;
    RefreshDerivedTextures(e.textures, r.textures);
    const Level& level = e.world.level;
    r.glassColumns = CastColumns(CastInput{e.world.camera, level, e.tables}, r.maps,
                                 CastOutput{r.slices, e.columnDepth, e.glassSpan});
    DrawBackground(r.slices, level.ceilingColour, level.floorColour, e.frame);
    DrawWalls(WallsInput{r.slices, r.textures, r.columnWalksOnly}, r.rowTable, e.frame);
    // Sprites behind glass are drawn first so the panes blend over them; sprites in
    // front of glass come last and cover it.
    PrepareSprites(
        SpriteInput{level, e.world.camera, e.tables, r.textures, e.columnDepth, e.glassSpan}, r);
    DrawSprites(r, e.textures, SpritePass::BehindGlass, e.frame);
    // With no glass in view the glass pass would only find every column empty.
    if (r.glassColumns != 0) DrawGlass(e.glassSpan, r.textures, e.frame);
    DrawSprites(r, e.textures, SpritePass::InFrontOfGlass, e.frame);
}
