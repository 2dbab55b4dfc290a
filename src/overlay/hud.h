// SPDX-License-Identifier: MIT
// The HUD over the 3D view in normal play, and the minimap. While a scene runs the
// frame shows the scene overlay instead; that choice is the frame's (RunFrame).
#pragma once

#include <cstdint>

struct Engine;

// The prompt the HUD shows for the tile in front of the viewer.
enum class FacingPromptKind : uint8_t { None, Door, Portal };

void DrawHud(Engine& e, FacingPromptKind prompt);
void DrawMinimap(Engine& e);
