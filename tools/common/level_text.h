// The level source format of taruk-level: a level file's every byte as readable text
// (header fields, the tile map as 32 rows of characters, sprites, portals, scene events
// by opcode name, messages) and the conversions between that text and a LevelDocument.
// docs/level-format.md describes the text.
#pragma once

#include <string>

#include "common/level_document.h"

std::string PrintLevelText(const LevelDocument& doc);
// Errors read "LINE: what is wrong" with the 1-based line number.
bool ParseLevelText(const std::string& text, LevelDocument& doc, std::string& error);
