// SPDX-License-Identifier: MIT
// The live checks of the editor: the game's own rules for a level (each one a document
// breaks, in the words `taruk-level check` uses) and the warnings for what
// the game accepts but the author probably did not mean, each tied to what it is about.
// This file and its .cpp are the one place that reaches the rule checks of the tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "common/portal_destination.h"
#include "level_edit.h"

struct LevelProblem {
    bool error = false;       // an error of the checks (shown as one)
    bool destination = false; // about a portal's destination: the game still takes this level
    std::string text;
    EditTarget target;
};

// The destination levels of the portals, kept between checks so that a check, which
// runs after every edit, reads no level file: a file is read when it is first asked for
// and again only when Refresh finds its path, size or write time changed.
class DestinationLevels {
public:
    // The level `name` (as a portal stores it) under `assetsDir`, looked up ignoring
    // letter case as the game does; found = false when there is no such file.
    const JudgedLevel& Find(const std::string& assetsDir, const std::string& name);
    // Looks at every level asked for so far once more (names and dates only; a file is
    // read only when it changed). True when any of them appeared, went or changed.
    bool Refresh();
    uint64_t reads() const { return reads_; } // the level files read so far

private:
    struct Entry {
        std::string dir, name;
        std::string path; // the file found, empty when none
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        JudgedLevel level;
    };
    bool Look(Entry& entry); // true when the entry changed
    std::map<std::string, Entry> entries_;
    uint64_t reads_ = 0;
};

struct CheckContext {
    std::string assetsDir = "assets"; // where destination levels and sounds/ are looked up
    bool packLoaded = false;          // a texture pack fills the slots the generator leaves
    // The level's own file name when it lies in assetsDir: a portal back into it is
    // judged on the document, not on the file the next save replaces.
    std::string selfName;
    DestinationLevels* destinations = nullptr; // null: the files are read on each check
};

std::vector<LevelProblem> CheckLevelDocument(const LevelDocument& doc, const CheckContext& ctx);
// True when the game would reject the level: an error about the level itself, not about
// where one of its portals leads.
bool HasErrors(const std::vector<LevelProblem>& problems);

// Why portal `index` cannot move to (column, row), for the status line and the batch
// mode; empty when JudgePortalMove allows it or the portal stands there already.
std::string DescribePortalMove(const LevelDocument& doc, int32_t index, int32_t column,
                               int32_t row);

// What the arrival pop-up shows of a portal's destination: its map to pick the arrival
// on, or why there is none (the file is missing, or the game rejects it).
struct ArrivalMap {
    std::string shownName; // "assets/gallery.dat"
    std::string unusable;  // why no map is shown; empty when `level` can be shown
    JudgedLevel level;     // the destination, its document decoded when usable
};
ArrivalMap ReadArrivalMap(const LevelDocument& current, const PortalRecord& portal,
                          const CheckContext& ctx);
// Why the game would refuse to arrive at `portal`'s pose in the usable `map`, in the words
// of the checks; empty when it arrives there.
std::string ArrivalRefusal(const ArrivalMap& map, const PortalRecord& portal);
