// SPDX-License-Identifier: MIT
// Saving an edited level into the source it was opened from: only the lines of what
// changed are rewritten, so the author's comments, blank lines, record order, number
// spelling and layout stay as they were.
#pragma once

#include <string>

#include "common/level_document.h"

// The text that `original` (a source that parses without error) becomes when its level
// is changed to `edited`. The result builds the same level file as `edited`; every line
// that describes something unchanged keeps its bytes, and with no change the result is
// `original` itself. A changed map row is that row rewritten, a changed record or header
// field its line (its comment and the spelling of its unchanged values kept), a new
// record goes after the last one of its kind, a removed record's line goes with its
// trailing comment; records are matched by their longest common run, so removing one
// in the middle removes exactly its line. An empty `original`, one that does not parse,
// or an edit that cannot be made in place gives the printer's text (PrintLevelText).
std::string RewriteLevelSource(const std::string& original, const LevelDocument& edited);

// The same rewrite without falling back on the printer: false, and `text` left alone,
// when `original` is empty or does not parse, or when its lines cannot be changed in place
// into a source that builds `edited` (a version change that its records do not allow).
bool RewriteLevelSourceInPlace(const std::string& original, const LevelDocument& edited,
                               std::string& text);
