// SPDX-License-Identifier: MIT
// The level source format of taruk-level: a level file's every byte as readable text
// (header fields, the tile map as 32 rows of characters, sprites, portals, scene events
// by opcode name, messages) and the conversions between that text and a LevelDocument.
// docs/level-format.md describes the text.
#pragma once

#include <string>
#include <vector>

#include "common/level_diagnostic.h"
#include "common/level_document.h"

// The source of a document. Texts are written as UTF-8 (code page 1251 converted), so
// that parsing the result gives back the same bytes.
std::string PrintLevelText(const LevelDocument& doc);

// Parses a UTF-8 source (a byte-order mark is skipped), reporting every syntax problem
// it finds (up to kMaxListedProblems errors) with its line and column, and where each
// statement stands. Warnings (a character the font draws as its placeholder) do not
// fail the parse. True when there is no error.
bool ParseLevelSource(const std::string& text, LevelDocument& doc, LevelSourceLines& lines,
                      std::vector<LevelDiagnostic>& problems);

// The first error only, as "LINE: what is wrong" with the 1-based line number.
bool ParseLevelText(const std::string& text, LevelDocument& doc, std::string& error);
