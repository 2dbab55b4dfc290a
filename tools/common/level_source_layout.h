// SPDX-License-Identifier: MIT
// Where each line of a level source stands and what it holds (the statement, the record
// or map row, the bytes of its statement apart from its comment), so that a save can
// rewrite the lines of what changed and keep every other byte as the author wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/level_diagnostic.h"
#include "common/level_document.h"

enum class SourceStatement : uint8_t {
    None, // a blank or comment line
    Version,
    Width,
    Height,
    Start,
    Ceiling,
    Floor,
    Flags, // "flags" or "ignored-flags"
    IgnoredPortalCount,
    IgnoredEventCount,
    IgnoredMessageCount,
    Reserved,
    Map,    // the "map" line
    MapRow, // index: the row
    Tile,   // index: row * 32 + column
    Sprite, // index: the record
    Portal,
    Event,
    Message,
};

// One line of a source. Offsets are bytes into the whole source (a byte-order mark
// included). The statement runs from codeBegin to codeEnd: blanks before it, and blanks,
// a comment and a carriage return after it, are the line's own and stay when the
// statement is rewritten.
struct SourceLine {
    size_t begin = 0;
    size_t end = 0; // the line feed (or the end of the source)
    size_t codeBegin = 0;
    size_t codeEnd = 0;
    SourceStatement statement = SourceStatement::None;
    int32_t index = -1;
};

struct LevelSourceLayout {
    size_t bodyBegin = 0; // 3 after a byte-order mark
    std::vector<SourceLine> lines;
    bool finalLineFeed = false; // the last line ends with a line feed
};

// ParseLevelSource that also reports the layout of every line.
bool ParseLevelSourceLayout(const std::string& text, LevelDocument& doc, LevelSourceLayout& layout,
                            std::vector<LevelDiagnostic>& problems);

// A word or a quoted string of a statement, with its bytes in the line; a string's text
// is its code page 1251 bytes, escapes resolved.
struct SourceToken {
    size_t begin = 0;
    size_t end = 0;
    std::string text;
    bool quoted = false;
};

// The tokens of one line as the parser reads them ('#' outside a string ends them).
// False when the line cannot be read (an unclosed string, a bad escape, ...).
bool TokenizeSourceLine(const std::string& line, std::vector<SourceToken>& tokens);

// A token's value as the parser reads a number (decimal, -decimal or 0x hex).
bool SourceTokenNumber(const SourceToken& token, int64_t& value);
