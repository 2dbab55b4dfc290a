// SPDX-License-Identifier: MIT
// The rules every edit that takes a portal away or puts one down shares: which tiles a
// portal may stand on, and what becomes of the scene events that go through a portal
// when its record is removed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/level_document.h"

bool PortalMayStandOn(uint8_t code);

// Removes portal `index`. Events through later portals follow their portal down one
// place; an event through the removed portal is left pointing at no portal at all, so
// the checks name it instead of the scene quietly leaving through another one.
void RemovePortalRecord(LevelDocument& doc, size_t index);
