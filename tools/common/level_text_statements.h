// SPDX-License-Identifier: MIT
// The printer's text of single statements of a level source, without line feeds: what
// PrintLevelText writes for each, and what a rewrite puts in place of a changed one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/level_document.h"
#include "common/level_source_layout.h"

// '.', '1'..'9', 'A'..'F', or '?' for a code above 15 (given by a tile line).
char LevelTileChar(uint8_t code);

// The header statement of that kind for doc ("ceiling 0x2C3440", "ignored-flags 1"), or ""
// when doc's version has no such statement (an ignored count the version reads).
std::string PrintHeaderStatement(const LevelDocument& doc, SourceStatement statement);
// Whether the printer writes that header statement for doc: the others hold the value
// their absence gives.
bool PrinterWritesHeader(const LevelDocument& doc, SourceStatement statement);

std::string PrintMapRow(const LevelDocument& doc, int32_t row);
std::string PrintTileStatement(int32_t index, uint8_t code);
std::string PrintSpriteStatement(const SpriteRecord& sprite);
std::string PrintPortalStatement(const PortalRecord& portal);
std::string PrintEventStatement(const SceneEvent& event);
std::string PrintMessageStatement(size_t slot, const SceneMessage& message);

// The comment the printer writes above the first record of a kind.
const char* RecordHeading(SourceStatement statement);
