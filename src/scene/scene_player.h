// The scene player: one tick of the level's scene script per frame.
#pragma once

#include <cstdint>

struct Engine;

uint32_t StartScene(Engine& e);
void StepScene(Engine& e);
void StopScene(Engine& e);
