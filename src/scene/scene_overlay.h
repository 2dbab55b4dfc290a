// Letterbox bars, skip hint and caption while a scene runs; the scene fade.
#pragma once

struct Engine;

void DrawSceneOverlay(Engine& e);
void ApplySceneFade(Engine& e);
