// SPDX-License-Identifier: MIT
// The per-frame game update: scene hooks, turning, the use action, walking with
// axis-by-axis collision, and the portal-step check.
#pragma once

struct Engine;

void UpdateGame(Engine& e);
