// The HUD over the 3D view and the minimap; during a scene, the scene overlay instead.
#pragma once

struct Engine;

void DrawHud(Engine& e);
void DrawMinimap(Engine& e);
