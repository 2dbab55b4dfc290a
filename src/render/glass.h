// The glass pass: framed translucent panes laid over what the walls and the first
// sprite pass drew behind them.
#pragma once

struct Engine;

void DrawGlass(Engine& e);
