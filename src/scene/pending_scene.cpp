// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "scene/scene_overlay.h"
#include "scene/scene_player.h"

void StepScene(Engine&) {}
void DrawSceneOverlay(Engine&) {}
void ApplySceneFade(Engine&) {}
