// SPDX-License-Identifier: MIT
// The scene player: one tick of the level's scene script per frame. What a step asks
// of the rest of the game (a level change through a portal) it returns, and the game
// update acts on it.
#pragma once

#include <cstdint>

struct Engine;

// The scene has ended through OpPortal and asks for the level change of portal record
// `portal`, to go on from the darkness `fadeReached` the scene had reached.
struct SceneRequest {
    bool enterPortal = false;
    uint32_t portal = 0;
    uint32_t fadeReached = 0;
};

uint32_t StartScene(Engine& e);
SceneRequest StepScene(Engine& e);
void StopScene(Engine& e);
