// SPDX-License-Identifier: MIT
// The game's level rules checked on a LevelDocument, every broken rule reported in the
// words of the level source (start, portal, sprite, event, caption, sound, the tile by its
// character and name), each saying what would be accepted. taruk-level prints these; an
// editor lists them and selects the tile or record a diagnostic is about.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/level_diagnostic.h"
#include "common/level_document.h"

// "'3' (stone wall)": a tile code as the map writes it, with what it is.
std::string DescribeTile(uint32_t code);

// Every rule the game's loader applies to a level entered at its start pose. `lines`
// (may be null) gives each problem its source line. The loader's own verdict on the
// encoded bytes is taken as well: a rejection this wording does not cover is still
// reported, in the loader's words.
std::vector<LevelDiagnostic> CheckLevelRules(const LevelDocument& doc,
                                             const LevelSourceLines* lines);
