// SPDX-License-Identifier: MIT
// Doors, portals and the change of level, immediate or faded. The darkening of a faded
// change is drawn after the frame is finished (ApplyTransitionFade, overlay/fade.h).
#pragma once

#include <cstdint>

#include "overlay/hud.h"

struct Engine;

void UseFacingTile(Engine& e);
FacingPromptKind FacingPrompt(const Engine& e);
void CheckPortalStep(Engine& e);
void RequestLevelChange(Engine& e, const char* name, uint32_t destX, uint32_t destY,
                        uint32_t destAngle, uint32_t fade);
uint32_t PerformLevelChange(Engine& e);
// The change a scene asked for as it ended (OpPortal): portal record `slot`, a faded
// change going on from the scene's darkness `fadeReached`.
void EnterScenePortal(Engine& e, uint32_t slot, uint32_t fadeReached);
void StepTransition(Engine& e);
