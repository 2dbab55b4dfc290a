// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "game/movement.h"
#include "render/wall_caster.h"
#include "world/builtin_level.h"
#include "world/textures.h"

void BuildDefaultLevel(Engine&) {}
void GenerateTextures(TextureBank&) {}
void GenerateSpriteTextures(TextureBank&) {}
void BuildAngleTables(AngleTables&) {}
void RenderView(Engine&) {}
void UpdateGame(Engine&) {}
