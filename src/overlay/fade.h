// SPDX-License-Identifier: MIT
// The darkenings of a finished frame: the scene fade's and the level change's, both in
// sixteenths (kFadeBlack, world/world_state.h). Applied after everything is drawn.
#pragma once

#include <cstdint>

struct Engine;
struct Framebuffer;

// Every channel scaled by (16 - level) / 16, the top byte cleared: level 16 is black.
// `level` is 1..16.
void DarkenFrame(Framebuffer& frame, uint32_t level);

// The darkening of the level change under way, by its transitionLevel; none while no
// change runs. A level of 16 and above is black. Drawn after the screenshot is taken.
void ApplyTransitionFade(Engine& e);
