// SPDX-License-Identifier: MIT
// A problem found in a level source or a level file: how grave it is, where it stands
// (the source line and column, when there is a source), which part of the level it is
// about (so an editor can select that tile or record), and the message in the source's
// words, saying what would be accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world_state.h"

enum class DiagnosticSeverity : uint8_t {
    Error,   // the level cannot be built, or the game would reject it
    Warning, // the game takes the level, but it will not look or sound as meant
};

enum class DiagnosticSubject : uint8_t {
    Source,  // the text itself (syntax), or nothing more precise
    Header,  // version, start, colours, flags
    Tile,    // index: row * 32 + column
    Sprite,  // index: the sprite record
    Portal,  // index: the portal record
    Event,   // index: the scene event
    Message, // index: the message slot
};

struct LevelDiagnostic {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    int32_t line = 0;   // 1-based source line; 0 when there is no source
    int32_t column = 0; // 1-based column (in characters) within the line; 0 for the whole line
    DiagnosticSubject subject = DiagnosticSubject::Source;
    int32_t index = -1;
    std::string message; // may hold several lines (a caption shown as it will look)
    // About the level a portal leads to rather than this one: the game takes this level
    // as it is, even when the diagnostic is an error (an arrival inside a wall there).
    bool destination = false;
};

// Where the statements of a level source stand, so that a problem of a record can name
// its line. 0 means the statement is not in the source.
struct LevelSourceLines {
    int32_t version = 0;
    int32_t start = 0;
    int32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t map = 0;
    int32_t mapRows[kMapSize] = {};
    int32_t mapColumns[kMapSize] = {}; // the column of each row's first tile character
    std::vector<int32_t> sprites;
    std::vector<int32_t> portals;
    std::vector<int32_t> events;
    std::vector<int32_t> messages;
};

// More problems than this are summed up in one line rather than listed.
constexpr size_t kMaxListedProblems = 25;

// "gallery.txt:45: portal 2: ..." (a source), "portal 2: ..." (a level file: `where` is
// empty), with "warning: " before a warning's message.
std::string FormatDiagnostic(const std::string& where, const LevelDiagnostic& d);

// Sorts by line (a stable sort, so problems of one line keep their order).
void SortDiagnostics(std::vector<LevelDiagnostic>& list);

size_t CountErrors(const std::vector<LevelDiagnostic>& list);
