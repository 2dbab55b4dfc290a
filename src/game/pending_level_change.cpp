// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "game/level_change.h"

void UseFacingTile(Engine&) {}
uint32_t FacingPrompt(const Engine&) {
    return PromptNone;
}
void CheckPortalStep(Engine&) {}
void RequestLevelChange(Engine&, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
uint32_t PerformLevelChange(Engine&) {
    return 0;
}
void StepTransition(Engine&) {}
