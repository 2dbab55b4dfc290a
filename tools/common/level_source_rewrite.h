// Saving an edited level into the source it was opened from: only the lines of what
// changed are rewritten, so the author's comments, blank lines, record order, number
// spelling and layout stay as they were.
#pragma once

#include <string>

#include "common/level_document.h"

// The text that `original` (a source that parses without error) becomes when its level
// is changed to `edited`. Parsing the result gives `edited`; every line that describes
// something unchanged keeps its bytes. A changed map row is that row rewritten, a new
// record goes after the last one of its kind, a removed record's line goes with its
// trailing comment. An empty `original` gives the printer's text for a new file.
std::string RewriteLevelSource(const std::string& original, const LevelDocument& edited);

// The same rewrite without falling back on the printer: false, and `text` left alone,
// when `original` is empty or does not parse, or when its lines cannot be changed in place
// into a source that builds `edited` (a version change that its records do not allow).
bool RewriteLevelSourceInPlace(const std::string& original, const LevelDocument& edited,
                               std::string& text);
