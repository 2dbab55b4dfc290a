// The fixed level put in place when no level file can be loaded at start.
#pragma once

struct Engine;

void BuildDefaultLevel(Engine& e);
