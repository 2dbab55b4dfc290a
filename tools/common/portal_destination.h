// SPDX-License-Identifier: MIT
// What a portal finds where it leads: the destination file under assets/ (looked up
// ignoring letter case, as the game's file layer does), whether the game's loader takes
// that level, and whether the loader will put the camera on the arrival tile. Shared by
// the warnings of `taruk-level check` and the editor, and by the graph of a level set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/level_document.h"

enum class DestinationFault : uint8_t {
    None,
    BadName,        // the record's name is not a level name (a rule of the level itself)
    Missing,        // no file of that name under assets/
    Rejected,       // the game's loader refuses the destination level
    ArrivalOutside, // the arrival column, row or angle is out of range (a rule of the level)
    ArrivalBlocked, // the arrival tile is one the loader will not place the camera on
};

// A level file as the game's loader judges it at its start pose.
struct JudgedLevel {
    bool found = false;         // false: no file answers the name (nothing else is set)
    std::string path;           // the file read
    std::vector<uint8_t> bytes; // its content, when it could be read
    std::string rejection;      // why the loader refuses it; empty when it loads
    bool decoded = false;       // the records could be split out (see DecodeLevel)
    LevelDocument doc;          // when decoded
};

// Reads and judges the level file at `path`, which exists (a file that cannot be read is
// rejected, with the reason).
JudgedLevel JudgeLevelFile(const std::string& path);
// The same judgement of a level held in memory (the document being checked).
JudgedLevel JudgeLevelDocument(const LevelDocument& doc);

struct PortalVerdict {
    DestinationFault fault = DestinationFault::None;
    std::string reason; // "nowhere.dat is not there", "the arrival tile (1, 1) is ..."
};

// Whether the loader enters `level` on the portal's arrival pose. `shownName` names the
// level in the reason ("assets/gallery.dat").
PortalVerdict JudgeArrival(const JudgedLevel& level, const PortalRecord& portal,
                           const std::string& shownName);

// The destination's name as stored in the record, up to its terminator.
std::string DestinationName(const PortalRecord& portal);
